/*
 * Keeps the first system-information module constructed reachable through SystemInfoModule() and
 * reads the system's version when the module is initialized.
 */
#include "services/VxSystemInfo.h"

namespace {

TVxSystemInfoModule *Instance = nullptr;

}  // namespace

TVxSystemInfoModule::TVxSystemInfoModule(QObject *owner) : TVxModule(owner) {
  setObjectName(QStringLiteral("SystemInfoModule"));
  if (!Instance) Instance = this;
}

TVxSystemInfoModule::~TVxSystemInfoModule() {
  if (Instance == this) Instance = nullptr;
}

void TVxSystemInfoModule::Initialize() {
  TVxModule::Initialize();
  FVersion = platform::ReadSystemVersion();
}

TVxSystemInfoModule *SystemInfoModule() { return Instance; }
