#include "platform/uNameLookup.h"

#include <ares.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>

#include <algorithm>
#include <mutex>

namespace {

// The longest single wait, so that an abort is seen quickly.
constexpr int WaitStepMs = 20;

std::mutex serversLock;
std::string serversInUse;

std::string Servers() {
    std::lock_guard guard(serversLock);
    return serversInUse;
}

// The answer of one lookup, filled by its callback.
struct TAnswer {
    bool Done = false;
    bool Found = false;
    std::string Ip;
};

void Answered(void* context, int status, int, ares_addrinfo* result) {
    auto& answer = *static_cast<TAnswer*>(context);
    answer.Done = true;
    if (status == ARES_SUCCESS && result)
        for (const ares_addrinfo_node* node = result->nodes; node; node = node->ai_next) {
            if (node->ai_family != AF_INET) continue;
            char text[INET_ADDRSTRLEN] = {};
            if (!inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(node->ai_addr)->sin_addr, text,
                           sizeof text))
                continue;
            answer.Ip = text;
            answer.Found = true;
            break;
        }
    if (result) ares_freeaddrinfo(result);
}

// Waits at most ms for the lookup's sockets and lets c-ares handle what arrived or timed out;
// heard is set once a name server has sent anything.
void Step(ares_channel channel, int ms, bool& heard) {
    ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
    const int bits = ares_getsock(channel, sockets, ARES_GETSOCK_MAXNUM);
    pollfd fds[ARES_GETSOCK_MAXNUM];
    nfds_t count = 0;
    for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
        const short events = short((ARES_GETSOCK_READABLE(bits, i) ? POLLIN : 0) |
                                   (ARES_GETSOCK_WRITABLE(bits, i) ? POLLOUT : 0));
        if (events) fds[count++] = {sockets[i], events, 0};
    }
    timeval longest{ms / 1000, (ms % 1000) * 1000};
    timeval wait{};
    const timeval* next = ares_timeout(channel, &longest, &wait);
    const int waitMs = int(next->tv_sec * 1000 + (next->tv_usec + 999) / 1000);
    if (::poll(fds, count, waitMs) <= 0) {
        ares_process_fd(channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
        return;
    }
    for (nfds_t i = 0; i < count; ++i) {
        const bool readable = fds[i].revents & (POLLIN | POLLERR | POLLHUP);
        heard = heard || (fds[i].revents & POLLIN);
        const bool writable = fds[i].revents & POLLOUT;
        if (readable || writable)
            ares_process_fd(channel, readable ? fds[i].fd : ARES_SOCKET_BAD,
                            writable ? fds[i].fd : ARES_SOCKET_BAD);
    }
}

} // namespace

void TNameLookup::SetServers(std::string servers) {
    std::lock_guard guard(serversLock);
    serversInUse = std::move(servers);
}

TNameLookup::TResult TNameLookup::Resolve(const std::string& host, TClock::time_point deadline,
                                          const std::atomic<bool>& aborted, std::string& ip) {
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) {
        ip = host;
        return TResult::Found;
    }
    static std::once_flag initialised;
    std::call_once(initialised, [] { ares_library_init(ARES_LIB_INIT_ALL); });

    ares_channel channel = nullptr;
    if (ares_init(&channel) != ARES_SUCCESS) return TResult::NotFound;
    const std::string servers = Servers();
    if (!servers.empty() && ares_set_servers_ports_csv(channel, servers.c_str()) != ARES_SUCCESS) {
        ares_destroy(channel);
        return TResult::NotFound;
    }
    TAnswer answer;
    ares_addrinfo_hints hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    ares_getaddrinfo(channel, host.c_str(), nullptr, &hints, Answered, &answer);

    TResult result = TResult::NotFound;
    bool heard = false;
    for (;;) {
        if (answer.Done) {
            result = answer.Found ? TResult::Found : TResult::NotFound;
            break;
        }
        if (aborted) {
            result = TResult::Aborted;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
        if (left.count() <= 0) {
            // A name server that answered, but never with an answer c-ares could take (it drops
            // garbage and waits on), did not resolve the name; only a silent one timed out.
            result = heard ? TResult::NotFound : TResult::Timeout;
            break;
        }
        Step(channel, int(std::min<long long>(left.count(), WaitStepMs)), heard);
    }
    // Cancels a lookup still under way and closes its sockets; its callback runs once more here.
    ares_destroy(channel);
    if (result == TResult::Found) ip = answer.Ip;
    return result;
}
