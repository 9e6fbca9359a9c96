/*
 * Tests the sheet tab row through the SheetFixture globals SheetTabs, SheetList and CurrentSheet:
 * layout, drawing, the context menu, renaming, moving, deleting, scrolling and how presses count
 * as clicks. Each test changes the tabs through the row's methods, the mouse helpers or
 * ChooseFromMenu, then checks captions, geometry and pixels. ExpectConsistent checks that tab
 * count, selection, current sheet and sheet visibility still agree. Menu entries are addressed by
 * their position in the menu, so MenuItem must follow the menu's order. NarrowSheetTabsTest starts
 * from a 400 x 200 run sheet so that twelve tabs overflow the row.
 */
#include "tests/workspace/SheetTestSupport.h"

#include <QLineEdit>
#include <QPointer>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// Expected pixel colours, compared with what PixelAt returns for a shot; line is the dark edge and
// lightLine the lighter line drawn beside it.
constexpr TColor line = 0x808080;
constexpr TColor lightLine = 0xA0A0A0;
constexpr TColor silver = 0xC0C0C0;
constexpr TColor rowColor = 0xE4E4E4;

// Positions in the tab context menu as ChooseFromMenu takes them; positions 2 and 5 are not chosen
// by any test here.
enum MenuItem { itemNew = 0, itemDelete = 1, itemToLeft = 3, itemToRight = 4, itemRename = 6 };

using SheetTabsTest = SheetFixture;

// Captions in tab order, so comparing whole vectors checks the order as well as the names.
std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (int i = 0; i < SheetTabs->TabCount(); ++i)
        captions.push_back(SheetTabs->GetTabCaption(i));
    return captions;
}

// The current sheet is the selected tab's sheet, it alone is shown, and tabs and sheets
// are as many.
void ExpectConsistent() {
    // An ASSERT failing here only returns from this helper, so the caller's test goes on after the
    // remaining checks are skipped.
    ASSERT_EQ(SheetTabs->TabCount(), SheetList.Count());
    ASSERT_NE(CurrentSheet, nullptr);
    EXPECT_EQ(CurrentSheet, SheetList[SheetTabs->Selected()]);
    for (TSheet* sheet : SheetList.Items)
        EXPECT_EQ(sheet->isVisible(), sheet == CurrentSheet);
    for (int i = 0; i < SheetTabs->TabCount(); ++i)
        EXPECT_EQ(SheetTabs->Tab(i)->Active(), i == SheetTabs->Selected()) << i;
}

// Tab 0 ends at 31 + 90 = 121, which is where the next tab starts in the other tests.
TEST_F(SheetTabsTest, StartsWithOneSheetAboveTheRowAndBothFollowTheRunSheet) {
    ASSERT_EQ(SheetList.Count(), 1);
    EXPECT_EQ(CurrentSheet->geometry(), QRect(0, 0, 600, 300));
    EXPECT_EQ(SheetTabs->geometry(), QRect(0, 300, 600, 20));
    EXPECT_EQ(Captions(), std::vector<std::string>{"Blatt 1"});
    EXPECT_EQ(Tab(0)->geometry(), QRect(31, 0, 90, 20)) << "80 wide, active 10 wider and 10 further left";
    EXPECT_TRUE(SheetTabs->EditFlag());
    EXPECT_FALSE(SheetTabs->LeftArrow()->Active());
    EXPECT_FALSE(SheetTabs->RightArrow()->Active());
    EXPECT_TRUE(SheetTabs->LeadingPiece()->Active());
    // The start sheet is still waiting for the first loaded section; SheetTest shows the flag
    // cleared once one fills it.
    EXPECT_TRUE(FirstLoadSheetPending);

    // Resizing to 500 x 401 gives the sheets 380 and puts the row at 380, so the row keeps its
    // height of 20; the right arrow's 479 + 21 ends at the row's right edge.
    SheetTabs->AddTab();
    runSheet->resize(500, 401);
    for (TSheet* sheet : SheetList.Items)
        EXPECT_EQ(sheet->geometry(), QRect(0, 0, 500, 380));
    EXPECT_EQ(SheetTabs->geometry(), QRect(0, 380, 500, 20));
    EXPECT_EQ(SheetTabs->RightArrow()->geometry(), QRect(479, 0, 21, 20));
}

TEST_F(SheetTabsTest, DrawsActiveAndInactiveTabsTheLeadingPieceAndTheArrows) {
    SheetTabs->AddTab();
    SheetTabs->SetTabColor(0x00336699);
    // Tab 1 starts where the active tab 0 ends, at 31 + 90, and as an inactive tab is 80 wide.
    ASSERT_EQ(Tab(1)->geometry(), QRect(121, 0, 80, 20));
    QImage row = Shot(*SheetTabs);

    // Active tab 0 at x 31: its slant from the top-left corner, the tab colour right of it,
    // and below the slant the leading piece shows through.
    const std::vector<std::pair<QPoint, TColor>> active = {
        {{31, 0}, line},      {{32, 0}, lightLine},  {{36, 5}, line},   {{37, 5}, lightLine},
        {{45, 3}, 0x336699},  {{115, 15}, 0x336699}, {{120, 10}, line}, {{80, 19}, line},
        {{33, 10}, rowColor}, {{0, 0}, line}};
    for (const auto& [p, c] : active)
        EXPECT_EQ(PixelAt(row, p.x(), p.y()), c) << p.x() << "," << p.y();
    // A pixel darker than 0x60 inside the tab shows that the caption was drawn there.
    EXPECT_LT(DarkestIn(row, QRect(40, 2, 75, 16)), 0x60) << "bold caption";

    // Inactive tab 1: silver, slant only in the lower half, the row colour below it.
    const std::vector<std::pair<QPoint, TColor>> inactive = {
        {{121 + 40, 2}, silver}, {{121, 10}, line},  {{122, 10}, lightLine}, {{126, 15}, line},
        {{122, 15}, rowColor},   {{121, 5}, silver}, {{200, 5}, line},       {{150, 19}, line}};
    for (const auto& [p, c] : inactive)
        EXPECT_EQ(PixelAt(row, p.x(), p.y()), c) << p.x() << "," << p.y();
    EXPECT_LT(DarkestIn(row, QRect(130, 2, 65, 16)), 0x60) << "caption";

    // With tab 1 in front the leading piece shows the upper start of the first tab's slant,
    // which meets that tab's lower half.
    Click(Tab(1));
    // The image is a snapshot, so a new shot is needed after the selection changes.
    row = Shot(*SheetTabs);
    // The offsets count from x 21, so the leading piece's pixels are checked relative to that
    // start.
    const std::vector<std::pair<QPoint, TColor>> leading = {
        {{21 + 5, 5}, rowColor}, {{21 + 13, 3}, line}, {{21 + 14, 3}, lightLine},
        {{21 + 17, 3}, silver},  {{21 + 19, 9}, line}, {{41, 10}, line},
        {{25, 0}, line}};
    for (const auto& [p, c] : leading)
        EXPECT_EQ(PixelAt(row, p.x(), p.y()), c) << p.x() << "," << p.y();

    // Arrows: dark while they can scroll, grey while not.
    const QImage idle = Shot(*SheetTabs->RightArrow());
    EXPECT_EQ(PixelAt(idle, 10, 10), 0xB0B0B0);
    EXPECT_EQ(PixelAt(idle, 2, 10), rowColor);
    // Ten tabs no longer fit the 600 wide row, so the right arrow turns dark; the left one stays
    // grey because the first tab is still shown.
    for (int i = 0; i < 8; ++i)
        SheetTabs->AddTab();
    ASSERT_TRUE(SheetTabs->RightArrow()->Active());
    EXPECT_EQ(PixelAt(Shot(*SheetTabs->RightArrow()), 10, 10), 0x404040);
    EXPECT_EQ(PixelAt(Shot(*SheetTabs->LeftArrow()), 10, 10), 0xB0B0B0);
}

TEST_F(SheetTabsTest, MenuAddsRenamesMovesAndDeletesWithTheCurrentSheetAlwaysValid) {
    ChooseFromMenu(0, itemNew);
    ChooseFromMenu(0, itemNew);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Blatt 1", "Blatt 2", "Blatt 3"}));
    EXPECT_EQ(SheetTabs->Selected(), 0) << "a new tab is not selected";
    ExpectConsistent();
    // A copy of the sheet pointers, so the sheets can be followed by identity through moves and
    // deletes.
    const std::vector<TSheet*> sheets = SheetList.Items;

    Click(Tab(2));
    EXPECT_EQ(CurrentSheet, sheets[2]);
    ExpectConsistent();

    // Rename Blatt 2 through its menu: the edit covers the tab and holds its caption.
    ChooseFromMenu(1, itemRename);
    QLineEdit* edit = SheetTabs->RenameEdit();
    ASSERT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->parentWidget(), Tab(1));
    EXPECT_EQ(edit->geometry(), Tab(1)->rect());
    EXPECT_EQ(edit->text(), "Blatt 2");
    // Ctrl+A selects the whole caption so that the typed text replaces it instead of being
    // inserted.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "Pumpen");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(SheetTabs->GetTabCaption(1), "Pumpen");

    // A name the project file could not keep is refused.
    for (const char* bad : {"Zwei \"Pumpen\"", "Zwei\nZeilen"}) {
        // The menu is reopened each time because Return closes the edit.
        ChooseFromMenu(1, itemRename);
        edit->setText(QString::fromUtf8(bad));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(SheetTabs->GetTabCaption(1), "Pumpen") << bad;
    }

    // The active tab moves left; its sheet moves with it and stays current.
    ChooseFromMenu(2, itemToLeft);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Blatt 1", "Blatt 3", "Pumpen"}));
    EXPECT_EQ(SheetList.Items, (std::vector<TSheet*>{sheets[0], sheets[2], sheets[1]}));
    EXPECT_EQ(SheetTabs->Selected(), 1);
    EXPECT_EQ(CurrentSheet, sheets[2]);
    ExpectConsistent();

    // Moving the tab left of the active one to the right shifts the selection left.
    ChooseFromMenu(0, itemToRight);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Blatt 3", "Blatt 1", "Pumpen"}));
    EXPECT_EQ(SheetTabs->Selected(), 0);
    ExpectConsistent();

    // The ends do not move.
    ChooseFromMenu(0, itemToLeft);
    ChooseFromMenu(2, itemToRight);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Blatt 3", "Blatt 1", "Pumpen"}));

    // Deleting an inactive tab left of the active one keeps the current sheet.
    Click(Tab(2));
    ChooseFromMenu(0, itemDelete);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Blatt 1", "Pumpen"}));
    EXPECT_EQ(SheetTabs->Selected(), 1);
    EXPECT_EQ(CurrentSheet, sheets[1]);
    ExpectConsistent();

    // Deleting the active last tab shows its left neighbour.
    ChooseFromMenu(1, itemDelete);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Blatt 1"});
    EXPECT_EQ(CurrentSheet, sheets[0]);
    ExpectConsistent();

    // The last tab stays.
    ChooseFromMenu(0, itemDelete);
    EXPECT_EQ(SheetList.Count(), 1);
    ExpectConsistent();
}

TEST_F(SheetTabsTest, DeletingTheActiveFirstTabShowsItsNeighbourBeforeTheSheetGoes) {
    SheetTabs->AddTab();
    TSheet* first = SheetList[0];
    TSheet* second = SheetList[1];
    bool neighbourShownFirst = false;
    // The destroyed signal fires while the first sheet is being destroyed, so the flag records
    // whether the neighbour was already current and shown by then.
    QObject::connect(first, &QObject::destroyed,
                     [&] { neighbourShownFirst = CurrentSheet == second && second->isVisible(); });

    ChooseFromMenu(0, itemDelete);
    EXPECT_TRUE(neighbourShownFirst);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Blatt 2"});
    EXPECT_EQ(SheetTabs->Selected(), 0);
    EXPECT_EQ(SheetList.Items, std::vector<TSheet*>{second});
    // The remaining tab takes the active geometry at x 31, 90 wide.
    EXPECT_EQ(Tab(0)->geometry(), QRect(31, 0, 90, 20));
    ExpectConsistent();
}

// After three tabs lose the middle one, two remain, and the new caption takes the count plus one,
// giving a second Blatt 3 at the end.
TEST_F(SheetTabsTest, NewCaptionsCountTheTabsNotTheNamesInUse) {
    SheetTabs->AddTab();
    SheetTabs->AddTab();
    ChooseFromMenu(1, itemDelete);
    ChooseFromMenu(0, itemNew);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Blatt 1", "Blatt 3", "Blatt 3"}));
    ExpectConsistent();
}

TEST_F(SheetTabsTest, ANewProjectLeavesOneSelectedTabBlatt1AndTheRenameEditSurvives) {
    SheetTabs->AddTab();
    SheetTabs->AddTab();
    SheetTabs->SetTabCaption(0, "Anlage");
    Click(Tab(2));
    ChooseFromMenu(2, itemRename);
    // A QPointer, so the test can tell whether the edit was destroyed along with tab 2.
    QPointer<QLineEdit> edit = SheetTabs->RenameEdit();

    // As a new project does it: sheets from the last down to the second, then the row.
    for (int i = SheetList.Count() - 1; i > 0; --i)
        TSheet::SheetDelete(i);
    SheetTabs->Reset();
    EXPECT_EQ(Captions(), std::vector<std::string>{"Blatt 1"});
    EXPECT_EQ(Tab(0)->geometry(), QRect(31, 0, 90, 20));
    ExpectConsistent();
    ASSERT_FALSE(edit.isNull()) << "the edit sat on a tab that went";
    EXPECT_FALSE(edit->isVisible());

    // The same edit comes back, now parented to tab 0 and holding its caption.
    ChooseFromMenu(0, itemRename);
    EXPECT_EQ(edit->parentWidget(), Tab(0));
    EXPECT_EQ(edit->text(), "Blatt 1");
}

TEST_F(SheetTabsTest, LongCaptionsAreCutAt200Pixels) {
    SheetTabs->SetTabCaption(0, "Ein sehr langer Blattname, der in keinen Reiter passt");
    SheetTabs->AddTab();
    // The long caption widens the active tab to 210, 200 plus the active 10, so tab 1 starts at 31
    // + 210 = 241.
    EXPECT_EQ(Tab(0)->geometry(), QRect(31, 0, 210, 20));
    EXPECT_EQ(Tab(1)->x(), 241);
    // The caption runs on to the tab's right edge.
    EXPECT_LT(DarkestIn(Shot(*Tab(0)), QRect(190, 3, 18, 14)), 0x80);
    // Indices outside the tabs change nothing, and reading them gives "-".
    SheetTabs->SetTabCaption(5, "x");
    SheetTabs->SetTabCaption(-1, "x");
    EXPECT_EQ(SheetTabs->GetTabCaption(5), "-");
    EXPECT_EQ(SheetTabs->GetTabCaption(-1), "-");
}

TEST_F(SheetTabsTest, RightClickOpensTheMenuOnlyInEditMode) {
    SheetTabs->AddTab();
    SheetTabs->SetEditFlag(false);
    Click(Tab(1), Qt::RightButton);
    // Lets a queued menu popup happen before its visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(SheetTabs->Menu()->isVisible());
    EXPECT_EQ(SheetTabs->Selected(), 0);

    // Without edit mode a left click still switches sheets.
    Click(Tab(1));
    EXPECT_EQ(CurrentSheet, SheetList[1]);

    SheetTabs->SetEditFlag(true);
    Click(Tab(0), Qt::RightButton);
    // The menu appears through the event loop, so its visibility is polled.
    EXPECT_TRUE(testsupport::WaitFor([] { return SheetTabs->Menu()->isVisible(); }));
    EXPECT_EQ(SheetTabs->MenuTab(), Tab(0));
}

TEST_F(SheetTabsTest, APressThatTravelsMoreThanTenPixelsIsNoClick) {
    struct Case {
        Qt::MouseButton button;
        QPoint travel;
        bool clicks;
    };
    // Each axis is held to 10 on its own: {10, 10} is about 14 pixels away and still clicks, while
    // 11 along one axis does not.
    const std::vector<Case> cases = {{Qt::LeftButton, {11, 0}, false},    {Qt::LeftButton, {0, -11}, false},
                                     {Qt::LeftButton, {10, 10}, true},    {Qt::RightButton, {-11, 3}, false},
                                     {Qt::RightButton, {-3, -11}, false}, {Qt::RightButton, {10, -10}, true}};
    SheetTabs->AddTab();
    for (const Case& c : cases) {
        // Selection and menu are reset so each case starts from tab 0 with no menu shown.
        SheetTabs->SelectTab(0);
        SheetTabs->Menu()->hide();
        TTab* tab = Tab(1);
        const QPoint start = Middle(tab);
        MousePress(tab, start, c.button);
        MouseMove(tab, start + c.travel);
        MouseRelease(tab, start + c.travel, c.button);
        QCoreApplication::processEvents();
        const bool clicked =
            c.button == Qt::LeftButton ? SheetTabs->Selected() == 1 : SheetTabs->Menu()->isVisible();
        EXPECT_EQ(clicked, c.clicks) << c.button << " " << c.travel.x() << "," << c.travel.y();
        if (c.button == Qt::RightButton) {
            // A right press, click or not, never changes the selection.
            EXPECT_EQ(SheetTabs->Selected(), 0);
        }
    }
}

class NarrowSheetTabsTest : public SheetFixture {
protected:
    void SetUp() override { SetUpRunSheet(400, 200); }
};

TEST_F(NarrowSheetTabsTest, TwelveTabsScrollWithTheArrowsAndTheLeadingPiece) {
    for (int i = 1; i < 12; ++i)
        SheetTabs->AddTab();
    // Tab 0 is left out because as the active tab it is 90 wide.
    for (int i = 1; i < 12; ++i)
        ASSERT_EQ(Tab(i)->width(), 80) << "every caption fits the least width";

    // Tabs 0 to 3 fit whole; tab 4 is shown cut by the right arrow.
    EXPECT_EQ(SheetTabs->FirstVisible(), 0);
    // Tab 0 spans 31 to 121 and tabs 1 to 3 start at 121, 201 and 281 and end at 361, so tab 4 at
    // 361 runs under the right arrow.
    EXPECT_EQ(SheetTabs->LastVisible(), 3);
    EXPECT_TRUE(Tab(4)->isVisible());
    EXPECT_FALSE(Tab(5)->isVisible());
    EXPECT_TRUE(SheetTabs->RightArrow()->Active());
    EXPECT_FALSE(SheetTabs->LeftArrow()->Active());

    Click(SheetTabs->RightArrow());
    // Scrolling puts tab 4 first, at the inactive start 41, and tabs 5 to 7 follow at 121, 201 and
    // 281.
    EXPECT_EQ(SheetTabs->FirstVisible(), 4);
    EXPECT_EQ(SheetTabs->LastVisible(), 7);
    EXPECT_EQ(Tab(4)->geometry(), QRect(41, 0, 80, 20));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Tab(i)->isVisible()) << i;
    EXPECT_TRUE(SheetTabs->LeftArrow()->Active());
    EXPECT_FALSE(SheetTabs->LeadingPiece()->Active());
    // With tab 4 first and not active, the leading piece is drawn silver with dark corners.
    const QImage leading = Shot(*SheetTabs->LeadingPiece());
    EXPECT_EQ(PixelAt(leading, 10, 10), silver);
    EXPECT_EQ(PixelAt(leading, 0, 0), line);
    EXPECT_EQ(PixelAt(leading, 19, 19), line);

    // The silver piece selects the tab before the first one shown.
    Click(SheetTabs->LeadingPiece());
    EXPECT_EQ(SheetTabs->Selected(), 3);
    EXPECT_EQ(CurrentSheet, SheetList[3]);
    EXPECT_EQ(SheetTabs->FirstVisible(), 3);
    EXPECT_EQ(Tab(3)->geometry(), QRect(31, 0, 90, 20));
    ExpectConsistent();

    Click(SheetTabs->LeftArrow());
    EXPECT_EQ(SheetTabs->FirstVisible(), 0);
    EXPECT_EQ(SheetTabs->LastVisible(), 3);
    EXPECT_TRUE(SheetTabs->LeadingPiece()->Active());
    EXPECT_FALSE(SheetTabs->LeftArrow()->Active());

    // Selecting a tab beyond the shown ones scrolls it in as the last one shown whole.
    SheetTabs->SelectTab(10);
    // Tabs 7 to 9 sit at 41, 121 and 201; tab 10 would start at 281, but as the active tab it
    // moves 10 left to 271 and is 90 wide, ending at 361 before the arrow.
    EXPECT_EQ(SheetTabs->FirstVisible(), 7);
    EXPECT_EQ(SheetTabs->LastVisible(), 10);
    EXPECT_EQ(Tab(10)->geometry(), QRect(271, 0, 90, 20));
    ExpectConsistent();

    // Out of range or already selected: nothing.
    SheetTabs->SelectTab(12);
    SheetTabs->SelectTab(-1);
    SheetTabs->SelectTab(10);
    EXPECT_EQ(SheetTabs->Selected(), 10);
    // Previous still holds 3 because the three calls above changed nothing.
    EXPECT_EQ(SheetTabs->Previous(), 3);
}

} // namespace
