#include "interfaces/uFraming.h"

#include "interfaces/uOVPorts.h"
#include "interfaces/uPortMonitor.h"

#include <string>

void TPortFramer::Receive(std::string_view block) {
    const bool monitored = port.Monitored.load(std::memory_order_relaxed);
    TTerminal* const terminal = Terminal;
    const TChannelFilter* const filter = &port.Filter;
    const std::size_t scanned = scanner.Scan(block, [&](std::string_view frame, bool notify) {
        bool ok = false;
        if (terminal) terminal->ParseFrame(frame, filter, notify, ok);
        if (monitored) PortMonitor().AddReceivedCommand("'" + std::string(frame) + "'", ok);
    });
    if (monitored) PortMonitor().AddRawBytes(block.substr(0, scanned));
}

void TPortFramer::BlockEnd() {
    if (port.Monitored.load(std::memory_order_relaxed)) PortMonitor().AddBlockEnd();
}

void TPortFramer::StreamEnd() {
    if (port.Monitored.load(std::memory_order_relaxed)) PortMonitor().AddStreamEnd();
}
