/*
 * Passes a port's received bytes to the channel store and the port monitor. Receive runs the
 * scanner over one block. Without a terminal, each frame goes to Deliver. With one, a TValuesBatch
 * parses the frames and also takes frames in number form that the scanner has already parsed.
 * CompleteOpenFrame, BlockEnd and StreamEnd only forward to the scanner or the monitor. The
 * monitored flag is read once per call, so a change takes effect with the next call.
 */
#include "interfaces/uFraming.h"

#include "interfaces/uOVPorts.h"
#include "interfaces/uPortMonitor.h"

#include <string>

void TPortFramer::Deliver(std::string_view frame, bool notify, bool monitored) {
    bool ok = false;
    // Terminal is read once into a local, so the check and the call use the same pointer; with no
    // terminal the frame is only monitored and is reported as not parsed.
    if (TTerminal* const terminal = Terminal) terminal->ParseFrame(frame, &port.Filter, notify, ok);
    if (monitored) PortMonitor().AddReceivedCommand("'" + std::string(frame) + "'", ok);
}

void TPortFramer::Receive(std::string_view block) {
    // A relaxed load is enough here, because the flag only decides whether this call copies its
    // traffic to the monitor.
    const bool monitored = port.Monitored.load(std::memory_order_relaxed);
    TTerminal* const terminal = Terminal;
    std::size_t scanned = 0;
    if (!terminal) {
        scanned = scanner.Scan(
            block, [&](std::string_view frame, bool notify) { Deliver(frame, notify, monitored); });
    } else {
        // The values lock is taken once for the block's frames, not once per frame.
        TValuesBatch batch(*terminal);
        scanned = scanner.Scan(
            block,
            [&](std::string_view frame, bool notify) {
                bool ok = false;
                batch.ParseFrame(frame, &port.Filter, notify, ok);
                if (monitored) PortMonitor().AddReceivedCommand("'" + std::string(frame) + "'", ok);
            },
            [&](std::string_view frame, int channel, double value, bool notify) {
                bool ok = false;
                batch.StoreNumber(channel, value, &port.Filter, notify, ok);
                if (monitored) PortMonitor().AddReceivedCommand("'" + std::string(frame) + "'", ok);
            });
    }
    // Only the scanned part is shown as raw bytes, because in block framing an over-long frame
    // leaves the rest of the block unscanned.
    if (monitored) PortMonitor().AddRawBytes(block.substr(0, scanned));
}

void TPortFramer::CompleteOpenFrame() {
    const bool monitored = port.Monitored.load(std::memory_order_relaxed);
    scanner.CompleteOpenFrame(
        [&](std::string_view frame, bool notify) { Deliver(frame, notify, monitored); });
}

void TPortFramer::BlockEnd() {
    if (port.Monitored.load(std::memory_order_relaxed)) PortMonitor().AddBlockEnd();
}

void TPortFramer::StreamEnd() {
    if (port.Monitored.load(std::memory_order_relaxed)) PortMonitor().AddStreamEnd();
}
