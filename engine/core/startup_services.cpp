// Process start-up services that need little here: sockets need only SIGPIPE
// ignored (a send to a closed peer must return an error, not end the program);
// the input method is the platform layer's text input, always present.
#include "engine/core/services.h"

#include <csignal>

void NetStartup() { std::signal(SIGPIPE, SIG_IGN); }
void NetCleanup() {}
void OleStartup() {}
void OleShutdown() {}
bool LoadImm() { return true; }
bool UnloadImm() { return true; }
