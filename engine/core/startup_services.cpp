// Process start-up services that need little here: OLE has nothing to start;
// the input method is the platform layer's text input, always present.
#include "engine/core/services.h"

void OleStartup() {}
void OleShutdown() {}
bool LoadImm() { return true; }
bool UnloadImm() { return true; }
