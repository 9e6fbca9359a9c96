/*
 * Checks the mode tab strip of five captioned tabs in a shown window. It covers the geometry that
 * ApplyLayout gives the selected tab and the others, the pixel colours of the strip and of
 * inactive and active tabs, and how mouse presses and SelectTab move the selection and fire
 * OnChange.
 */
#include "tests/workspace/WidgetTestTools.h"
#include "workspace/uTabBar.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace testsupport;

namespace {

constexpr TColor outline = 0x8F8F8F;
constexpr TColor stripColor = 0xC0C0C0;

// The mode tab strip as the main window sets it up.
class TabBarTest : public WindowTest {
protected:
    void SetUp() override {
        window->resize(700, 60);
        bar = new TTabBar(window.get(), 5);
        bar->setGeometry(0, 0, 600, 30);
        bar->SetColor(stripColor);
        bar->SetTabColor(0xFCF5EF);
        const char* captions[] = {"Ausführen", "Bearbeiten", "Konsole", "Terminal", "Schnittstelle"};
        for (int i = 0; i < 5; ++i)
            bar->SetCaption(i, QString::fromUtf8(captions[i]));
        bar->ApplyLayout();
        ASSERT_TRUE(ShowWindow());
        // The spy is attached only after layout and showing, so nothing done while setting up
        // counts as a change.
        changes = std::make_unique<QSignalSpy>(bar, &TTabBar::OnChange);
    }

    TTabBar* bar = nullptr;
    std::unique_ptr<QSignalSpy> changes;
};

TEST_F(TabBarTest, LayoutPlacesTabsSideBySideWithTheSelectedOneRaised) {
    // Unselected tabs are 100 by 26 at top 4 and one pixel apart, so their lefts step by 101 from
    // 2. The selected tab grows 2 pixels left, right and up: 2-2=0, 100+4=104, 4-4=0, 26+4=30.
    EXPECT_EQ(bar->Tab(0)->geometry(), QRect(0, 0, 104, 30));
    const std::vector<int> lefts = {2, 103, 204, 305, 406};
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(bar->Tab(i)->geometry(), QRect(lefts[i], 4, 100, 26)) << i;

    const QImage strip = Shot(*bar);
    // x 203 lies in the gap between tab 1 (103 to 202) and tab 2 (204 on); x 550 is past the last
    // tab, which ends at 405+100=505.
    EXPECT_EQ(PixelAt(strip, 203, 10), stripColor) << "one pixel between two tabs";
    EXPECT_EQ(PixelAt(strip, 203, 29), outline) << "the strip's bottom line";
    EXPECT_EQ(PixelAt(strip, 550, 2), stripColor);

    const QImage inactive = Shot(*bar->Tab(2));
    // Sampled at x 1 of a 26-row tab: outline at the top, a white line, then a gradient darkening
    // downward, and outline again at row 25.
    const std::vector<std::pair<int, TColor>> rows = {
        {0, outline},   {1, 0xFFFFFF},  {2, 0xF5F5F5},  {3, 0xF2F2F2},  {10, 0xDDDDDD},
        {11, 0xDCDCDC}, {12, 0xDBDBDB}, {18, 0xD4D4D4}, {24, 0xCDCDCD}, {25, outline}};
    for (const auto& [y, color] : rows)
        EXPECT_EQ(PixelAt(inactive, 1, y), color) << "inactive row " << y;
    EXPECT_EQ(PixelAt(inactive, 0, 12), outline);
    EXPECT_EQ(PixelAt(inactive, 99, 12), outline);

    // The active tab flows into the page below in the tab colour.
    const QImage active = Shot(*bar->Tab(0));
    // The active tab has no bottom outline: white down to row 25, then rows 26 to 29 blend toward
    // the tab colour 0xFCF5EF.
    const std::vector<std::pair<int, TColor>> foot = {{0, outline},   {10, 0xFFFFFF}, {25, 0xFFFFFF},
                                                      {26, 0xFEFDFB}, {27, 0xFDFBF8}, {28, 0xFDF9F5},
                                                      {29, 0xFCF7F2}};
    for (const auto& [y, color] : foot)
        EXPECT_EQ(PixelAt(active, 2, y), color) << "active row " << y;
    EXPECT_EQ(PixelAt(active, 0, 29), outline);
    EXPECT_EQ(PixelAt(active, 103, 29), outline);
    // Caption text is taken as present when some pixel in the area is darker than 0x40.
    EXPECT_LT(DarkestIn(active, QRect(10, 5, 84, 20)), 0x40) << "caption";
}

TEST_F(TabBarTest, PressingATabSelectsItBeforeTheRelease) {
    MousePress(bar->Tab(2), {50, 10});
    // The press alone emits OnChange once, with the bar as its argument; the release below adds
    // nothing.
    EXPECT_EQ(changes->count(), 1);
    EXPECT_EQ(changes->at(0).at(0).value<TTabBar*>(), bar);
    EXPECT_EQ(bar->Selected(), 2);
    // Tab 2 takes the raised geometry 204-2=202, while tab 0 drops back to left 2, top 4.
    EXPECT_EQ(bar->Tab(2)->geometry(), QRect(202, 0, 104, 30));
    EXPECT_EQ(bar->Tab(0)->geometry(), QRect(2, 4, 100, 26));
    EXPECT_EQ(PixelAt(Shot(*bar->Tab(2)), 50, 29), 0xFCF7F2);
    EXPECT_EQ(PixelAt(Shot(*bar->Tab(0)), 50, 2), 0xF5F5F5);
    MouseRelease(bar->Tab(2), {50, 10});
    EXPECT_EQ(changes->count(), 1);
}

TEST_F(TabBarTest, SelectingTheSelectedTabOrNoTabFiresNothing) {
    MousePress(bar->Tab(0), {50, 10});
    MouseRelease(bar->Tab(0), {50, 10});
    // The current index and the out-of-range indices -1 and 5 are all ignored without a signal.
    bar->SelectTab(0);
    bar->SelectTab(-1);
    bar->SelectTab(5);
    EXPECT_EQ(changes->count(), 0);
    EXPECT_EQ(bar->Selected(), 0);

    bar->SelectTab(4);
    EXPECT_EQ(changes->count(), 1);
    EXPECT_EQ(bar->Selected(), 4);
    EXPECT_EQ(bar->Tab(4)->geometry(), QRect(404, 0, 104, 30));
}

TEST_F(TabBarTest, DisabledTabGreysItsCaptionAndIgnoresTheMouse) {
    const QRect captionArea(10, 5, 80, 18);
    EXPECT_LT(DarkestIn(Shot(*bar->Tab(1)), captionArea), 0x40);
    bar->Tab(1)->setEnabled(false);
    const int darkest = DarkestIn(Shot(*bar->Tab(1)), captionArea);
    // Disabled, the caption's darkest pixel lies from 0x80 up to 0xAF, a mid grey rather than
    // black.
    EXPECT_GE(darkest, 0x80);
    EXPECT_LT(darkest, 0xB0);

    MousePress(bar->Tab(1), {50, 10});
    MouseRelease(bar->Tab(1), {50, 10});
    EXPECT_EQ(changes->count(), 0);
    EXPECT_EQ(bar->Selected(), 0);
}

} // namespace
