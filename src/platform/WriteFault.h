#pragma once
// A seam in our own file layer for tests: while a fault is set, the writes
// of the layer (replaced files, grown file mappings) fail with it as a full
// or broken disk would make them fail. Nothing else changes.

namespace platform {

// error: an errno value such as ENOSPC; 0 writes normally again.
void SetWriteFault(int error);
// The fault set now, 0 when none.
int WriteFault();

// Called before the layer writes a replaced file's bytes, so that a test can
// end the process half-way through a save as a kill -9 or a power cut would.
// nullptr: nothing is called.
void SetWriteInterruption(void (*interrupt)());
void InterruptWrite();

}  // namespace platform
