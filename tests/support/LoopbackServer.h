#pragma once

#include "interfaces/uTCPServerPort.h"

#include <string>

namespace testsupport {

// The program's TCP server port on 127.0.0.1 at port, appended to PortList (not yet connected).
inline TTCPServer* LoopbackServer(int port) {
    TTCPServer* server = TTCPServer::PortCreate();
    server->ip = "127.0.0.1";
    server->port = std::to_string(port);
    return server;
}

} // namespace testsupport
