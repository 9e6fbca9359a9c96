#include "platform/uNameLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <system_error>

namespace {

// Slices of a wait that only a flag can end, so that an abort is seen quickly.
constexpr int WaitSliceMs = 20;

std::string SystemResolve(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string text;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found) {
        char buffer[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, buffer,
                      sizeof buffer))
            text = buffer;
        freeaddrinfo(found);
    }
    return text;
}

std::mutex resolverLock;
TNameLookup::TResolver resolverInUse;

TNameLookup::TResolver CurrentResolver() {
    std::lock_guard guard(resolverLock);
    return resolverInUse ? resolverInUse : TNameLookup::TResolver(SystemResolve);
}

} // namespace

void TNameLookup::SetResolver(TResolver resolver) {
    std::lock_guard guard(resolverLock);
    resolverInUse = std::move(resolver);
}

TNameLookup::~TNameLookup() {
    if (worker.joinable()) worker.join();
}

bool TNameLookup::Start(const std::string& host) {
    // The last one has set running false under the lock, so it is just leaving.
    if (worker.joinable()) worker.join();
    try {
        worker = std::thread([this, host, resolve = CurrentResolver()] {
            const std::string ip = resolve(host);
            std::lock_guard guard(lock);
            answeredHost = host;
            answer = ip;
            hasAnswer = true;
            running = false;
            done.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    running = true;
    return true;
}

TNameLookup::TResult TNameLookup::Resolve(const std::string& host, TClock::time_point deadline,
                                          const std::atomic<bool>& aborted, std::string& ip) {
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) {
        ip = host;
        return TResult::Found;
    }
    std::unique_lock guard(lock);
    for (;;) {
        if (hasAnswer && answeredHost == host) {
            hasAnswer = false;
            ip = answer;
            return ip.empty() ? TResult::NotFound : TResult::Found;
        }
        if (!running && !Start(host)) return TResult::NotFound;
        if (aborted) return TResult::Aborted;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
        if (left.count() <= 0) return TResult::Timeout;
        done.wait_for(guard, std::min(left, std::chrono::milliseconds(WaitSliceMs)));
    }
}
