#include "retouch/VxRetouchCode.h"

bool RetouchCodeAvailable(TRetouchCode code) {
  switch (code) {
    case TRetouchCode::Portable:
      return true;
    case TRetouchCode::Avx2:
#if defined(__x86_64__)
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
  }
  return false;
}

TRetouchCode BestRetouchCode() {
  static const TRetouchCode best =
      RetouchCodeAvailable(TRetouchCode::Avx2) ? TRetouchCode::Avx2 : TRetouchCode::Portable;
  return best;
}
