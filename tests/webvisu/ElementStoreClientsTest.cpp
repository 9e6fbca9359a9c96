#include "tests/support/TestWait.h"
#include "webvisu/uServerDataHandling.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using testsupport::WaitFor;

constexpr QSize Size(40, 20);

TPictureDraw Fill(QColor colour) {
    return [colour](QPainter& painter) { painter.fillRect(QRect(QPoint(), Size), colour); };
}

bool Dirty(TElementStore& store, std::uint64_t client, int index) {
    const std::vector<std::int32_t> dirty = store.Poll(client).Dirty;
    return std::find(dirty.begin(), dirty.end(), index) != dirty.end();
}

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

// Pages that lay themselves out and poll once, as a page does at its start, far more of them than
// the store keeps, push out one another but not the pages that have polled again since: those keep
// their clients. A new page still gets a client when every one kept is of a page that keeps polling.
TEST(ElementStoreClients, LayoutsThatPollOnceDoNotPushOutThePagesThatKeepPolling) {
    // Two polls of a page lie a refresh interval apart, 100 ms at the least.
    constexpr auto PollPeriod = std::chrono::milliseconds(100);
    const auto OpenPages = [&](TElementStore& store, int count) {
        std::vector<std::uint64_t> pages;
        for (int i = 0; i < count; ++i) {
            pages.push_back(store.OpenClient(0).Client);
            store.Poll(pages.back());
        }
        std::this_thread::sleep_for(PollPeriod);
        for (std::uint64_t page : pages)
            store.Poll(page);
        return pages;
    };
    TElementStore store;
    store.SetElementDataCount(2);
    const std::vector<std::uint64_t> watching = OpenPages(store, 4);
    std::vector<std::uint64_t> flood;
    for (int i = 0; i < 3 * TElementStore::MaxClients; ++i) {
        flood.push_back(store.OpenClient(0).Client);
        ASSERT_TRUE(store.Poll(flood.back()).Known);
    }
    for (std::uint64_t client : watching)
        EXPECT_TRUE(store.Poll(client).Known);
    EXPECT_TRUE(store.Poll(flood.back()).Known);
    EXPECT_FALSE(store.Poll(flood.front()).Known);

    TElementStore full;
    full.SetElementDataCount(2);
    const std::vector<std::uint64_t> kept = OpenPages(full, TElementStore::MaxClients);
    EXPECT_TRUE(full.Poll(full.OpenClient(0).Client).Known);
    EXPECT_FALSE(full.Poll(kept.front()).Known) << "the page seen longest ago gives way";
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [&](std::uint64_t c) { return full.Poll(c).Known; }),
              TElementStore::MaxClients - 1);
}

// A picture whose answer did not reach the page whole is dirty for that page again, and only for
// it; once a newer picture has replaced it, the cut one is not offered again (the newer one made
// the element dirty anyway).
TEST(ElementStoreClients, ACutPictureIsOfferedAgainUnlessANewerOneCame) {
    TElementStore store;
    store.SetElementDataCount(2);
    const std::uint64_t page = store.OpenClient(0).Client;
    const std::uint64_t other = store.OpenClient(0).Client;
    store.NewLook(1);
    ASSERT_TRUE(store.SetElementPicture(1, Size, Fill(Qt::red)));
    ASSERT_TRUE(WaitFor([&] { return Dirty(store, page, 1) && Dirty(store, other, 1); }));
    const auto red = store.ElementPng(1, page);
    store.ElementPng(1, other);
    ASSERT_FALSE(Dirty(store, page, 1));

    store.OfferAgain(1, page, red);
    EXPECT_TRUE(Dirty(store, page, 1));
    EXPECT_FALSE(Dirty(store, other, 1));

    store.ElementPng(1, page);
    store.NewLook(1);
    ASSERT_TRUE(store.SetElementPicture(1, Size, Fill(Qt::blue)));
    ASSERT_TRUE(WaitFor([&] { return Dirty(store, page, 1); }));
    store.ElementPng(1, page);
    store.OfferAgain(1, page, red);
    EXPECT_FALSE(Dirty(store, page, 1)) << "the page has the newer picture";
}

} // namespace
