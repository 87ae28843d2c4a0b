#include "retouch/VxRetouchCode.h"

bool RetouchCodeAvailable(TRetouchCode code) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
#else
  static const bool avx2 = false;
#endif
  return code == TRetouchCode::Portable || avx2;
}

TRetouchCode BestRetouchCode() {
  return RetouchCodeAvailable(TRetouchCode::Avx2) ? TRetouchCode::Avx2 : TRetouchCode::Portable;
}
