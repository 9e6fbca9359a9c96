#include "interfaces/uOVPorts.h"
#include "interfaces/uTCPConnectionPort.h"
#include "interfaces/uTCPServerPort.h"

// The project reader matches the port tags in this order.
void TOVPort::RegisterPortRecords() {
    TTCPServer::DefineSet();
    TTCPConnection::DefineSet();
}
