#pragma once
// skirmish-server's run: the files folder (with defaults on the first start), the code store, the
// web host, the peer endpoint and the operator's socket, until SIGTERM or SIGINT.
#include "server/config.h"

namespace server {

// Returns the process's exit code: 0 after a clean stop, 1 when something could not start.
int RunServer(const ServerConfig& config);

}  // namespace server
