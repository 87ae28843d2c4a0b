#pragma once
// The engines' instruction sets are the imaging layer's: one choice, made
// once at run time, for the resampler and the retouching passes alike.

#include "imaging/VxVectorCode.h"

using TRetouchCode = TVectorCode;

inline bool RetouchCodeAvailable(TRetouchCode code) { return VectorCodeAvailable(code); }

inline TRetouchCode BestRetouchCode() { return BestVectorCode(); }

inline TRetouchCode BestWideRetouchCode() { return BestWideVectorCode(); }
