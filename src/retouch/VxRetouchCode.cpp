/*
 * Tells which retouching code paths this CPU can run and picks the widest: features are probed
 * once, on first call, and the choice falls back Avx512, Avx2, Portable.
 */
#include "retouch/VxRetouchCode.h"

bool RetouchCodeAvailable(TRetouchCode code) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  // Avx512 counts only when all five extensions are present.
  static const bool avx512 =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512vbmi");
#else
  static const bool avx2 = false;
  static const bool avx512 = false;
#endif
  switch (code) {
    case TRetouchCode::Portable:
      return true;
    case TRetouchCode::Avx2:
      return avx2;
    case TRetouchCode::Avx512:
      return avx512;
  }
  // Reached only for a value outside the three named codes.
  return false;
}

TRetouchCode BestRetouchCode() {
  return RetouchCodeAvailable(TRetouchCode::Avx2) ? TRetouchCode::Avx2 : TRetouchCode::Portable;
}

TRetouchCode BestWideRetouchCode() {
  return RetouchCodeAvailable(TRetouchCode::Avx512) ? TRetouchCode::Avx512 : BestRetouchCode();
}
