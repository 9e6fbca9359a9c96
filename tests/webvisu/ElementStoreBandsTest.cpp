#include "tests/support/TestWait.h"
#include "webvisu/uServerDataHandling.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testsupport::WaitFor;
using TBands = TElementStore::TBands;

// Over 4 MB drawn, so drawn band by band.
constexpr QSize Large(1100, 1100);

TPictureDraw Fill(QColor colour) {
    return [colour](QImage& band, QPoint) { band.fill(colour); };
}

// An instrument slow to draw: its picture takes longer than an element's quiet time.
TPictureDraw SlowFill(QColor colour) {
    return [colour](QImage& band, QPoint) {
        std::this_thread::sleep_for(30ms);
        band.fill(colour);
    };
}

bool Shows(const TElementStore& store, int index, QColor colour) {
    const QImage picture = store.ElementPicture(index);
    return picture.size() == Large && picture.pixelColor(0, 0) == colour &&
           picture.pixelColor(Large.width() - 1, Large.height() - 1) == colour;
}

// A large picture begun anew waits for its element to be quiet while another one is begun; once
// it may go on, the other is still drawn to its end, and both reach the store whole.
TEST(ElementStoreBands, APictureBegunIsFinishedBeforeAnotherBeginsInItsPlace) {
    TElementStore store;
    store.SetElementDataCount(3);
    ASSERT_TRUE(store.SetElementPicture(1, Large, Fill(Qt::red)));
    ASSERT_TRUE(store.SetElementPicture(2, Large, SlowFill(Qt::blue)));
    // The first band of element 1, once the two are quiet long enough to begin.
    ASSERT_TRUE(WaitFor([&] { return store.DrawBands(0ms) == TBands::Drawing; }));

    ASSERT_TRUE(store.SetElementPicture(1, Large, Fill(Qt::green)));
    // Element 1 waits now: element 2 is begun.
    ASSERT_EQ(store.DrawBands(0ms), TBands::Drawing);
    ASSERT_EQ(store.DrawBands(0ms), TBands::Drawing);

    ASSERT_TRUE(WaitFor([&] { return store.DrawBands(5ms) == TBands::Idle; }));
    EXPECT_TRUE(Shows(store, 1, Qt::green));
    EXPECT_TRUE(Shows(store, 2, Qt::blue));
}

} // namespace
