#include "tests/support/TestWait.h"
#include "webvisu/uServerDataHandling.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;
using testsupport::WaitFor;
using TBands = TElementStore::TBands;

// Over 4 MB drawn, so drawn band by band.
constexpr QSize Large(1100, 1100);

// An instrument whose whole face shows the colour it holds now, counting the times it is painted.
struct Lamp {
    TPictureDraw Draw() {
        return [this](QPainter& painter) {
            ++painted;
            painter.fillRect(QRect(QPoint(), Large), colour);
        };
    }
    QColor colour = Qt::red;
    int painted = 0;
};

// The element's picture is the size given and all of one colour; null when it has none.
std::optional<QColor> OneColour(const TElementStore& store, int index, QSize size = Large) {
    const QImage picture = store.ElementPicture(index).convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull()) return std::nullopt;
    EXPECT_EQ(picture.size(), size);
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != first) {
                ADD_FAILURE() << "torn at " << x << "," << y;
                return std::nullopt;
            }
    return QColor(first);
}

// Draws bands, as the GUI server's band timer does, until nothing is under way.
bool DrawAll(TElementStore& store) {
    return WaitFor([&] { return store.DrawBands(5ms) == TBands::Idle; });
}

// The instrument changes once the first band of its large picture is drawn: the picture is drawn
// to its end showing the look it was asked at, and stored; the new look's picture follows.
TEST(ElementStoreBands, ANewLookLeavesTheLargePictureUnderWayToBeStoredWholeAtItsLook) {
    TElementStore store;
    store.SetElementDataCount(2);
    Lamp lamp;
    store.NewLook(1);
    ASSERT_TRUE(store.SetElementPicture(1, Large, lamp.Draw()));
    ASSERT_EQ(store.DrawBands(0ms), TBands::Drawing);

    lamp.colour = Qt::green;
    store.NewLook(1);
    EXPECT_TRUE(store.ElementChanged(1));
    ASSERT_TRUE(DrawAll(store));
    EXPECT_EQ(OneColour(store, 1), QColor(Qt::red));

    ASSERT_TRUE(store.SetElementPicture(1, Large, lamp.Draw()));
    EXPECT_FALSE(store.ElementChanged(1));
    ASSERT_TRUE(DrawAll(store));
    EXPECT_EQ(OneColour(store, 1), QColor(Qt::green));
}

// A large picture under way waits while its element is on a sheet not shown, and is finished
// when shown again with its look unchanged; a new look meanwhile drops it, and the new look's
// picture is drawn instead. An element shown again keeps the PNG of its look.
TEST(ElementStoreBands, ALargePictureWaitsForItsSheetAndIsDroppedByANewLookMeanwhile) {
    for (const bool newLook : {false, true}) {
        SCOPED_TRACE(newLook);
        TElementStore store;
        store.SetElementDataCount(2);
        Lamp lamp;
        store.NewLook(1);
        ASSERT_TRUE(store.SetElementPicture(1, Large, lamp.Draw()));
        ASSERT_EQ(store.DrawBands(0ms), TBands::Drawing);

        store.SetElementVisible(1, false);
        EXPECT_TRUE(DrawAll(store));
        EXPECT_TRUE(store.ElementPicture(1).isNull()) << "finished while its sheet was not shown";
        if (newLook) {
            lamp.colour = Qt::green;
            store.NewLook(1);
        }
        store.SetElementVisible(1, true);
        EXPECT_EQ(store.ChangedElements(), newLook ? std::vector<int>{1} : std::vector<int>{});
        if (newLook) {
            ASSERT_TRUE(store.SetElementPicture(1, Large, lamp.Draw()));
        }
        ASSERT_TRUE(DrawAll(store));
        EXPECT_EQ(OneColour(store, 1), newLook ? QColor(Qt::green) : QColor(Qt::red));
        EXPECT_EQ(lamp.painted, newLook ? 2 : 1) << "the picture went on from its recording";

        store.SetElementVisible(1, false);
        store.SetElementVisible(1, true);
        EXPECT_TRUE(store.ChangedElements().empty()) << "its PNG still shows its look";
        EXPECT_FALSE(store.ElementPicture(1).isNull());
    }
}

// Elements on sheets not shown keep their PNGs until a shown element needs the room: then the
// one shown longest ago gives its back first, and is drawn anew when shown again.
TEST(ElementStoreBands, HiddenElementsGiveTheirPngsBackShownLongestAgoFirst) {
    struct TBudget {
        qint64 kept = TElementStore::Budget;
        ~TBudget() { TElementStore::Budget = kept; }
    } restore;
    // Noise a PNG cannot make smaller: about 360 KB each.
    constexpr QSize Side(300, 300);
    QImage noise(Side, QImage::Format_ARGB32_Premultiplied);
    std::uint32_t seed = 7;
    for (int y = 0; y < Side.height(); ++y)
        for (int x = 0; x < Side.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    const TPictureDraw draw = [noise](QPainter& painter) { painter.drawImage(0, 0, noise); };
    TElementStore store;
    store.SetElementDataCount(4);
    for (int i = 1; i <= 2; ++i) {
        store.NewLook(i);
        ASSERT_TRUE(store.SetElementPicture(i, Side, draw));
        ASSERT_TRUE(WaitFor([&] { return !store.ElementPicture(i).isNull(); }));
    }
    // Room for two and a half of them.
    TElementStore::Budget = store.HeldBytes() * 5 / 4;
    store.SetElementVisible(1, false);
    store.SetElementVisible(2, false);
    store.NewLook(3);
    ASSERT_TRUE(store.SetElementPicture(3, Side, draw));
    ASSERT_TRUE(WaitFor([&] { return !store.ElementPicture(3).isNull(); }));

    EXPECT_EQ(store.ElementGrain(3), 1) << "the room of a hidden element is given to a shown one";
    EXPECT_TRUE(store.ElementPicture(1).isNull()) << "shown longest ago";
    EXPECT_FALSE(store.ElementPicture(2).isNull());
    EXPECT_LE(store.HeldBytes(), TElementStore::Budget);
    store.SetElementVisible(1, true);
    EXPECT_EQ(store.ChangedElements(), std::vector<int>{1});
}

} // namespace
