#include "interfaces/uComPort.h"
#include "interfaces/uOVPorts.h"
#include "interfaces/uTCPConnectionPort.h"
#include "interfaces/uTCPServerPort.h"
#include "interfaces/uUDPPort.h"
#include "interfaces/uURLPort.h"
#include "interfaces/uWebVisuPort.h"

// The project reader matches the port tags in this order.
void TOVPort::RegisterPortRecords() {
    TComPort::DefineSet();
    TUDPPort::DefineSet();
    TURLPort::DefineSet();
    TTCPServer::DefineSet();
    TTCPConnection::DefineSet();
    TWebVisuPort::DefineSet();
}
