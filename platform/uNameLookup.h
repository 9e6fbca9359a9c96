#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Looks host names up for one HTTP client, on a thread of its own so that a slow resolver holds
// a request neither past its time-out nor past an abort. At most one lookup runs at a time: a
// request that gives up leaves it running, and the next request waits for that one and takes its
// answer instead of starting another. The thread is joined when the object goes, so no lookup
// outlives its owner (that wait lasts at most as long as the system's resolver takes to give up).
class TNameLookup {
public:
    using TClock = std::chrono::steady_clock;
    // Gives the first IPv4 address of a host, or "" when it has none.
    using TResolver = std::function<std::string(const std::string& host)>;

    enum class TResult { Found, NotFound, Timeout, Aborted };

    TNameLookup() = default;
    ~TNameLookup();
    TNameLookup(const TNameLookup&) = delete;
    TNameLookup& operator=(const TNameLookup&) = delete;

    // Replaces the system's resolver for every lookup started after; an empty one restores it.
    // Lets a test stand in for a resolver that stops answering.
    static void SetResolver(TResolver resolver);

    // An IPv4 address is taken as it is; a name waits for its lookup until the deadline or an abort.
    TResult Resolve(const std::string& host, TClock::time_point deadline, const std::atomic<bool>& aborted,
                    std::string& ip);

private:
    // Under lock, with no lookup running.
    bool Start(const std::string& host);

    std::mutex lock;
    std::condition_variable done;
    std::thread worker;
    bool running = false;
    // The answer of the last lookup, until a request takes it.
    bool hasAnswer = false;
    std::string answeredHost;
    std::string answer;
};
