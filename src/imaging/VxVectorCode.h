#pragma once
// The passes with vector code choose their instruction set once at run time;
// every set gives the same bytes as the portable one. Entry points that take
// the set as an argument let tests run each of them on any machine that has
// it, not only the best one.

enum class TVectorCode { Portable, Avx2 };

// Whether this machine can run the given set.
bool VectorCodeAvailable(TVectorCode code);

// The fastest set this machine runs.
TVectorCode BestVectorCode();
