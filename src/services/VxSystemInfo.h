#pragma once
// What the program knows of the system it runs on, read once at start-up;
// the print command decides by its major version how to tell that no
// printer is installed.

#include "framework/VxModule.h"
#include "platform/SystemVersion.h"

class TVxSystemInfoModule : public TVxModule {
  Q_OBJECT
 public:
  explicit TVxSystemInfoModule(QObject *owner);
  ~TVxSystemInfoModule() override;

  // Reads the system's version and keeps it.
  void Initialize() override;

  const platform::TSystemVersion &Version() const { return FVersion; }
  uint32_t MajorVersion() const { return FVersion.Major; }

 private:
  platform::TSystemVersion FVersion;
};

// The program's system information; null before the product is assembled.
TVxSystemInfoModule *SystemInfoModule();
