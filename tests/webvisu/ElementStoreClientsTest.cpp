#include "webvisu/uServerDataHandling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Pages that only lay themselves out, far more of them than the store keeps, push out one another
// but not the pages that poll: those keep their clients.
TEST(ElementStoreClients, LayoutsThatNeverPollDoNotPushOutThePagesThatPoll) {
    TElementStore store;
    store.SetElementDataCount(2);
    std::vector<std::uint64_t> watching;
    for (int i = 0; i < 4; ++i) {
        watching.push_back(store.OpenClient(0).Client);
        ASSERT_TRUE(store.Poll(watching.back()).Known);
    }
    std::vector<std::uint64_t> flood;
    for (int i = 0; i < 3 * TElementStore::MaxClients; ++i)
        flood.push_back(store.OpenClient(0).Client);
    for (std::uint64_t client : watching)
        EXPECT_TRUE(store.Poll(client).Known);
    // The flood's newest are kept, its oldest went.
    EXPECT_TRUE(store.Poll(flood.back()).Known);
    EXPECT_FALSE(store.Poll(flood.front()).Known);
}

} // namespace
