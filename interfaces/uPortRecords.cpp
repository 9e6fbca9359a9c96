#include "interfaces/uOVPorts.h"
#include "interfaces/uTCPConnectionPort.h"
#include "interfaces/uTCPServerPort.h"
#include "interfaces/uURLPort.h"

// The project reader matches the port tags in this order.
void TOVPort::RegisterPortRecords() {
    TURLPort::DefineSet();
    TTCPServer::DefineSet();
    TTCPConnection::DefineSet();
}
