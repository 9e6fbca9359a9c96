#pragma once

#include <atomic>
#include <chrono>
#include <string>

// Looks a host name up on the calling thread through c-ares, whose lookups can be cancelled at
// any moment: the wait is cut into short steps, and an abort or the request's deadline cancels
// the lookup there and then. No lookup outlives the call, so nobody ever waits for a name server
// that does not answer, and nothing is left running behind a request that gave up.
class TNameLookup {
public:
    using TClock = std::chrono::steady_clock;

    enum class TResult { Found, NotFound, Timeout, Aborted };

    // The name servers asked by every lookup started after ("ip:port,ip:port"); empty for the
    // system's own. Lets a test stand in for a name server that stops answering.
    static void SetServers(std::string servers);

    // An IPv4 address is taken as it is; a name is looked up (hosts file, then the name servers)
    // until its first IPv4 address, the deadline or an abort. At the deadline the name is not
    // found when a name server sent anything (only garbage, then), else the lookup timed out.
    static TResult Resolve(const std::string& host, TClock::time_point deadline,
                           const std::atomic<bool>& aborted, std::string& ip);
};
