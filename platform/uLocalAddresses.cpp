/*
 * Gathers the IPv4 interface addresses as dotted text, in the order getifaddrs lists them, each
 * address once.
 */
#include "platform/uLocalAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>

void ListLocalAddresses(std::vector<std::string>& list) {
    list.clear();
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) == 0) {
        for (const ifaddrs* a = all; a; a = a->ifa_next) {
            if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
            char text[INET_ADDRSTRLEN] = {};
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
            // Two interfaces with the same address yield one entry.
            if (std::find(list.begin(), list.end(), text) == list.end()) list.emplace_back(text);
        }
        freeifaddrs(all);
    }
    // This also applies when getifaddrs fails, so the list is never empty.
    if (list.empty()) list.emplace_back("0.0.0.0");
}
