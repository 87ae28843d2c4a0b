#pragma once
// The engines with vector code choose their instruction set once at run time;
// every set gives the same bytes as the portable one. The *With entry points
// take the set as an argument so that tests run each of them on any machine
// that has it, not only the best one.

enum class TRetouchCode { Portable, Avx2 };

// Whether this machine can run the given set.
bool RetouchCodeAvailable(TRetouchCode code);

// The fastest set this machine runs.
TRetouchCode BestRetouchCode();
