/*
 * Process-wide atomics hold the test's fault and interruption hook, so the setters and the layer's
 * writes may run on different threads.
 */
#include "platform/WriteFault.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<int> Fault{0};
std::atomic<void (*)()> Interruption{nullptr};

}  // namespace

void SetWriteFault(int error) { Fault = error; }

int WriteFault() { return Fault; }

void SetWriteInterruption(void (*interrupt)()) { Interruption = interrupt; }

void InterruptWrite() {
  if (void (*interrupt)() = Interruption.load()) interrupt();
}

}  // namespace platform
