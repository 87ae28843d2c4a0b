#pragma once
// The engines with vector code choose their instruction set once at run time;
// every set gives the same bytes as the portable one. The *With entry points
// take the set as an argument so that tests run each of them on any machine
// that has it, not only the best one.

// Avx512 is AVX-512 with byte permutes (F, BW, DQ, VL, VBMI); only engines
// that say so have code for it, the others run it as portable code.
enum class TRetouchCode { Portable, Avx2, Avx512 };

// Whether this machine can run the given set.
bool RetouchCodeAvailable(TRetouchCode code);

// The fastest set this machine runs, up to AVX2.
TRetouchCode BestRetouchCode();
// The same, AVX-512 included: for engines with code for it.
TRetouchCode BestWideRetouchCode();
