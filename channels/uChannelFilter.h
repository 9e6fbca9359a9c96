#pragma once

#include <atomic>
#include <cstdint>

// The channel filter of one interface. Channels below FilterFreeChannels always pass; from there
// up a filter that is on admits only Low..High (both inclusive; Low > High admits none of them).
// The main thread sets it, receive and transmit threads read it.
constexpr int FilterFreeChannels = 50;

struct TChannelFilter {
    std::atomic<bool> Active{false};
    std::atomic<std::int32_t> Low{50};
    std::atomic<std::int32_t> High{999};

    bool Admits(int channel) const {
        if (channel < FilterFreeChannels || !Active.load(std::memory_order_relaxed)) return true;
        return Low.load(std::memory_order_relaxed) <= channel &&
               channel <= High.load(std::memory_order_relaxed);
    }
};
