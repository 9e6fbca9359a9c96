#pragma once

#include "platform/uBlockSocket.h"
#include "platform/uLangText.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

// The reason of a request that an abort ended.
TLangText HTTPAbortedText();

// Reads one HTTP/1.x response from a connected socket by a deadline: interim 1xx responses are
// skipped, the body (by Content-Length, chunked, or until close) is read whole and its first
// keptBytes kept. Lines are bounded, so a station sending endless or malformed headers makes
// the read fail with a short reason instead of growing without end.
class THTTPResponseReader {
public:
    THTTPResponseReader(TTCPBlockSocket& socket, std::chrono::steady_clock::time_point deadline,
                        const std::atomic<bool>& aborted)
        : socket(socket), deadline(deadline), aborted(aborted) {}

    // False with Error set when no whole response came.
    bool Read(std::string& kept, std::size_t keptBytes);

    TLangText Error;
    // The connection may carry the next request.
    bool KeepAlive = false;
    // Nothing at all came before the connection ended.
    bool EndedSilently() const { return closed && !gotAny; }

private:
    struct THead;

    // At least one more byte into pending; false with Error set.
    bool Fill();
    bool ReadLine(std::string& line, const TResourceString& tooLong);
    bool ReadHead(THead& head);
    bool ReadLength(unsigned long long length, std::string& kept, std::size_t keptBytes);
    bool ReadChunked(std::string& kept, std::size_t keptBytes);
    bool ReadUntilClose(std::string& kept, std::size_t keptBytes);

    TTCPBlockSocket& socket;
    const std::chrono::steady_clock::time_point deadline;
    const std::atomic<bool>& aborted;
    // Received and not yet taken.
    std::string pending;
    bool gotAny = false;
    bool closed = false;
    int lines = 0;
};
