/*
 * Detects the processor's vector extensions once, caching the answers in function statics on the
 * first call, and picks the widest available set: AVX2 or the portable code, or the AVX-512 group
 * first for wide callers.
 */
#include "imaging/VxVectorCode.h"

bool VectorCodeAvailable(TVectorCode code) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  // All five extensions must be present.
  static const bool avx512 =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512vbmi");
#else
  static const bool avx2 = false;
  static const bool avx512 = false;
#endif
  switch (code) {
    case TVectorCode::Portable:
      return true;
    case TVectorCode::Avx2:
      return avx2;
    case TVectorCode::Avx512:
      return avx512;
  }
  return false;
}

TVectorCode BestVectorCode() {
  return VectorCodeAvailable(TVectorCode::Avx2) ? TVectorCode::Avx2 : TVectorCode::Portable;
}

TVectorCode BestWideVectorCode() {
  return VectorCodeAvailable(TVectorCode::Avx512) ? TVectorCode::Avx512 : BestVectorCode();
}
