// Process start-up services that need little here: OLE has nothing to start;
// the input method is the platform layer's text input, always present.
#include "engine/core/services.h"

namespace {
// Set by the first OleStartup, cleared by OleShutdown.
bool g_oleStarted = false;
}  // namespace

// There is no OLE to initialise here, so starting always succeeds; the flag
// keeps the pairing of the two calls.
int OleStartup() {
  if (!g_oleStarted) g_oleStarted = true;   // the initialisation itself has nothing to do
  return g_oleStarted ? 1 : 0;
}

int OleShutdown() {
  if (g_oleStarted) g_oleStarted = false;
  return g_oleStarted ? 1 : 0;
}
bool LoadImm() { return true; }
bool UnloadImm() { return true; }
