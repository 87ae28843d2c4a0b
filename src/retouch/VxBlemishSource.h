#pragma once
// Where the blemish engine should take its pixels from when the user only
// marks the spot: every source square in a ring around the target is scored
// by the correlation the engine uses to choose a reflection (the Ring's
// target pixels against the source pixels under each reflection), and the
// best one wins. A source whose own inside stands out from its own border
// is a blemish itself: it must stand out clearly less than the spot does.

#include <cstdint>

#include "base/VxTypes.h"
#include "retouch/VxAreaCorrelator.h"
#include "retouch/VxRetouchCode.h"

struct TBlemishSearch {
  // The ring of source origins around the target's origin, in tenths of the
  // area's side: from 1.5 to 4 sides away, in every direction.
  int32_t NearTenths = 15;
  int32_t FarTenths = 40;
  // Only origins whose offset from the target's is a multiple of Step in
  // both directions: a coarse ring for the preview while the pointer moves.
  int32_t Step = 1;
  // A source qualifies only when its contrast (BlemishContrast) is at most
  // this share of the spot's. At 1 a highlight as strong as a dark spot
  // still qualifies, and its border may correlate best; a quarter leaves
  // such sources out on real skin.
  double CleanShare = 0.25;
  // Whatever the spot, a source this plain always qualifies: skin grain
  // alone stays below it (its channels' means differ by about 2 levels), so
  // a click on a faint mark still finds a source at once.
  double CleanFloor = 6.0;
};

struct TBlemishSource {
  bool Found = false;
  TVxPoint Origin;          // top-left of the source square
  int32_t Reflection = 0;   // as TAreaCorrelator::BestReflection gives it
  double Correlation = -1;  // that reflection's correlation
};

// engine must be prepared (BuildAreas and what follows); it is only read.
// Sources that leave the image or overlap the target are skipped; nothing is
// found when the Ring is empty or no square qualifies. The order of the
// candidates is the rows of the image top to bottom, each left to right,
// and a later one wins only with a strictly larger correlation.
TBlemishSource FindBlemishSource(const TAreaCorrelator &engine, const TBlemishSearch &search = {});
TBlemishSource FindBlemishSourceWith(TRetouchCode code, const TAreaCorrelator &engine,
                                     const TBlemishSearch &search = {});

// How strongly the engine's area at origin stands out from its border: the
// sum over the channels of |mean over the Interior − mean over the Ring|,
// both read from the backup at the entries' local positions, counting only
// entries whose own pixel lies in the image. 0 when either list is empty.
double BlemishContrast(const TAreaCorrelator &engine, TVxPoint origin);
