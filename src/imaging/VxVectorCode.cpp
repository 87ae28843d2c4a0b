#include "imaging/VxVectorCode.h"

bool VectorCodeAvailable(TVectorCode code) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
#else
  static const bool avx2 = false;
#endif
  return code == TVectorCode::Portable || avx2;
}

TVectorCode BestVectorCode() {
  return VectorCodeAvailable(TVectorCode::Avx2) ? TVectorCode::Avx2 : TVectorCode::Portable;
}
