#pragma once
// The passes with vector code choose their instruction set once at run time;
// every set gives the same bytes as the portable one. Entry points that take
// the set as an argument let tests run each of them on any machine that has
// it, not only the best one.

// Avx512 is AVX-512 with byte permutes (F, BW, DQ, VL, VBMI); only passes
// that say so have code for it, the others run it as portable code.
enum class TVectorCode { Portable, Avx2, Avx512 };

// Whether this machine can run the given set.
bool VectorCodeAvailable(TVectorCode code);

// The fastest set this machine runs, up to AVX2.
TVectorCode BestVectorCode();
// The same, AVX-512 included: for passes with code for it.
TVectorCode BestWideVectorCode();
