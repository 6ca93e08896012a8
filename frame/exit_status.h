// The client's exit statuses: 0 when the player or the room itself closed it,
// another number for each way a start or a connection fails.
#pragma once

enum ExitStatus : int {
  kExitClosed = 0,          // the player closed it, the room closed itself, or a signal ended it
  kExitStartFailed = 1,     // the start failed (the log says why)
  kExitUsage = 2,           // a wrong argument or setting: no start block by that name, bad cipher settings
  kExitNoDisplay = 3,       // the window cannot be shown (no display) or the platform cannot start
  kExitNoConnection = 4,    // no lobby server answered: refused, unknown host, or a peer that sent no lobby
                            // packet within the bound or hung up before one
  kExitLinkLost = 5,        // the server closed the link after it answered, the client not having left (a refused login too)
};
