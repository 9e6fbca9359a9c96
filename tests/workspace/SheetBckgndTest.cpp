/*
 * Checks how a sheet's background draws a picture file: the size each picture mode gives, the
 * bounds on the set sizes, the memory budget shared by all sheets' pictures, files that give no
 * picture, names relative to the project folder, and the colours with Reset. The fixture writes a
 * 400 x 300 picture with a red left half and a blue right half into a temporary folder. Tests set
 * mode, sizes and file through the current sheet's background and read ScaledPicture, the shown
 * size and pixels of a grab of the sheet.
 */
#include "tests/workspace/SheetTestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <string>
#include <vector>

using testsupport::PixelAt;
using testsupport::Shot;

namespace {

constexpr TColor red = 0x0000FF;
constexpr TColor blue = 0xFF0000;
// The colour a sheet shows where no picture lies; Reset brings it back.
constexpr TColor paper = 0x00E9DCD1;

// The start sheet (600 x 300) and a 400 x 300 picture: red left half, blue right half.
class SheetBckgndTest : public SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        QImage img(400, 300, QImage::Format_RGB32);
        img.fill(ToQColor(red));
        for (int y = 0; y < 300; ++y)
            for (int x = 200; x < 400; ++x)
                img.setPixelColor(x, y, ToQColor(blue));
        ASSERT_TRUE(img.save(dir.filePath("halves.png")));
        picture = dir.filePath("halves.png").toStdString();
    }

    TSheetBckgnd& Bckgnd() { return CurrentSheet->Background(); }

    QTemporaryDir dir;
    std::string picture;
};

TEST_F(SheetBckgndTest, EachPictureModeScalesAndPaintsFromTheTopLeftCutAtTheSheet) {
    struct Case {
        int mode, picWidth, picHeight;
        QSize scaled, shown;
        std::vector<std::pair<QPoint, TColor>> pixels;
    };
    // The sheet is 600 x 300. In fix-width the height follows the width, 1000 x 300 / 400 = 750;
    // in fix-height the width follows the height, 150 x 400 / 300 = 200. Stretch takes both sides
    // as set, and orig ignores them.
    const std::vector<Case> cases = {
        {TSheetBckgnd::pmStretch,
         300,
         200,
         {300, 200},
         {300, 200},
         {{{100, 100}, red}, {{250, 100}, blue}, {{350, 100}, paper}, {{100, 250}, paper}}},
        // Wider than the sheet: only its left part shows, down to the sheet's bottom.
        {TSheetBckgnd::pmFixWidth,
         1000,
         20,
         {1000, 750},
         {1000, 750},
         {{{100, 100}, red}, {{550, 100}, blue}, {{599, 299}, blue}}},
        {TSheetBckgnd::pmFixHeight,
         20,
         150,
         {200, 150},
         {200, 150},
         {{{50, 75}, red}, {{150, 75}, blue}, {{250, 75}, paper}, {{50, 200}, paper}}},
        {TSheetBckgnd::pmOrig,
         20,
         20,
         {400, 300},
         {400, 300},
         {{{100, 299}, red}, {{300, 100}, blue}, {{450, 100}, paper}}},
        // Derived sides round halves to the even neighbour: 4.5 and 7.5.
        {TSheetBckgnd::pmFixWidth, 6, 20, {6, 4}, {6, 4}, {}},
        {TSheetBckgnd::pmFixWidth, 10, 20, {10, 8}, {10, 8}, {}},
        {TSheetBckgnd::pmFixHeight, 20, 3, {4, 3}, {4, 3}, {}},
    };
    Bckgnd().SetPicFile(picture);
    for (const Case& c : cases) {
        // Mode and both sides are set on every pass, so each case's sizes come only from its own
        // row; the file is set once and kept.
        Bckgnd().SetPicMode(c.mode);
        Bckgnd().SetPicWidth(c.picWidth);
        Bckgnd().SetPicHeight(c.picHeight);
        const std::string what = "mode " + std::to_string(c.mode) + " " + std::to_string(c.picWidth);
        EXPECT_EQ(Bckgnd().ScaledPicture().size(), c.scaled) << what;
        EXPECT_EQ(QSize(Bckgnd().GetShownWidth(), Bckgnd().GetShownHeight()), c.shown) << what;
        const QImage shot = Shot(*CurrentSheet);
        for (const auto& [p, colour] : c.pixels)
            EXPECT_EQ(PixelAt(shot, p.x(), p.y()), colour) << what << " at " << p.x() << "," << p.y();
    }

    // Back to stretch: the page shows the set size again.
    Bckgnd().SetPicMode(TSheetBckgnd::pmOrig);
    EXPECT_EQ(QSize(Bckgnd().GetShownWidth(), Bckgnd().GetShownHeight()), QSize(400, 300));
    Bckgnd().SetPicMode(TSheetBckgnd::pmStretch);
    // pmStretch shows the last sides set, 20 and 3 from the final case, which pmOrig ignored.
    EXPECT_EQ(QSize(Bckgnd().GetShownWidth(), Bckgnd().GetShownHeight()), QSize(20, 3));
}

TEST_F(SheetBckgndTest, SizesOutOfBoundsAreRefusedAndDerivedSidesCapped) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // A new background defaults to the primary screen's size in fix-width mode.
    EXPECT_EQ(Bckgnd().GetPicWidth(), screen.width());
    EXPECT_EQ(Bckgnd().GetPicHeight(), screen.height());
    EXPECT_EQ(Bckgnd().GetPicMode(), TSheetBckgnd::pmFixWidth);

    // A refused value leaves the previous one, so after 0, -1, 9001, 1 << 30 and the modes 4 and
    // -1 nothing has moved; 9000 and 1 are accepted, so the sides range from 1 to 9000.
    for (int bad : {0, -1, 9001, 1 << 30}) {
        Bckgnd().SetPicWidth(bad);
        Bckgnd().SetPicHeight(bad);
    }
    Bckgnd().SetPicMode(4);
    Bckgnd().SetPicMode(-1);
    EXPECT_EQ(Bckgnd().GetPicWidth(), screen.width());
    EXPECT_EQ(Bckgnd().GetPicHeight(), screen.height());
    EXPECT_EQ(Bckgnd().GetPicMode(), TSheetBckgnd::pmFixWidth);
    Bckgnd().SetPicWidth(9000);
    Bckgnd().SetPicHeight(1);
    EXPECT_EQ(Bckgnd().GetPicWidth(), 9000);
    EXPECT_EQ(Bckgnd().GetPicHeight(), 1);

    // A 1 x 400 strip at width 100 would be 40000 high; a 400 x 1 strip at height 100
    // 40000 wide. A tiny side rounds up to one pixel.
    QImage tall(1, 400, QImage::Format_RGB32);
    tall.fill(Qt::green);
    ASSERT_TRUE(tall.save(dir.filePath("tall.png")));
    QImage wide(400, 1, QImage::Format_RGB32);
    wide.fill(Qt::green);
    ASSERT_TRUE(wide.save(dir.filePath("wide.png")));
    Bckgnd().SetPicWidth(100);
    Bckgnd().SetPicHeight(100);
    Bckgnd().SetPicFile(dir.filePath("tall.png").toStdString());
    // Fix-width mode is still the default here, and the derived 40000 is capped at 9000.
    EXPECT_EQ(Bckgnd().ScaledPicture().size(), QSize(100, 9000));
    Bckgnd().SetPicFile(dir.filePath("wide.png").toStdString());
    Bckgnd().SetPicMode(TSheetBckgnd::pmFixHeight);
    EXPECT_EQ(Bckgnd().ScaledPicture().size(), QSize(9000, 100));
    Bckgnd().SetPicMode(TSheetBckgnd::pmFixWidth);
    // Back in fix-width the wide strip's height is 100 x 1 / 400 = 0.25, raised to one pixel.
    EXPECT_EQ(Bckgnd().ScaledPicture().size(), QSize(100, 1));
}

// All sheets' pictures stay within the budget of all pictures: the sheets that name one file share
// its pixels; beyond the budget a scaled picture is shown at its own size, and a picture that does
// not fit itself is not shown; the names stay.
TEST_F(SheetBckgndTest, PicturesOfAllSheetsStayWithinTheBudget) {
    // The budget is what is already in use plus 4 MiB, 4,194,304 bytes, and TBudget's destructor
    // restores it even when an assertion ends the test early.
    const qint64 before = TPictureStore::Bytes();
    struct TBudget {
        qint64 kept = TPictureStore::Budget;
        explicit TBudget(qint64 budget) { TPictureStore::Budget = budget; }
        ~TBudget() { TPictureStore::Budget = kept; }
    } budget(before + (qint64(4) << 20));
    QImage other(500, 400, QImage::Format_RGB32);
    other.fill(Qt::green);
    ASSERT_TRUE(other.save(dir.filePath("other.png")));
    const std::string otherPicture = dir.filePath("other.png").toStdString();
    SheetTabs->AddTab();
    SheetTabs->AddTab();
    SheetTabs->AddTab();
    // The 400 x 300 picture takes 480,000 bytes, stretched to 800 x 1000 another 3,200,000.
    const struct {
        const std::string& file;
        QSize shown;
        bool loaded;
    } expected[] = {{picture, {800, 1000}, true},
                    {picture, {400, 300}, true},
                    {picture, {400, 300}, true},
                    {otherPicture, {0, 0}, false}};
    // Sheet 0 takes 480,000 + 3,200,000 = 3,680,000 bytes. Sheets 1 and 2 share that decode, but
    // another stretched copy would pass the budget, so they show the picture at its own size. The
    // 500 x 400 picture needs 800,000 more, 4,480,000 in all, so sheet 3 gets none and is over
    // budget yet keeps its name.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        TSheetBckgnd& b = SheetList[i]->Background();
        b.SetPicMode(TSheetBckgnd::pmStretch);
        b.SetPicWidth(800);
        b.SetPicHeight(1000);
        b.SetPicFile(expected[i].file);
        EXPECT_EQ(b.ScaledPicture().size(), expected[i].shown);
        EXPECT_EQ(!b.Picture().isNull(), expected[i].loaded);
        EXPECT_EQ(b.OverBudget(), !expected[i].loaded);
        EXPECT_EQ(b.GetPicFile(), expected[i].file);
        EXPECT_LE(TPictureStore::Bytes() - before, qint64(4) << 20);
    }
    EXPECT_EQ(SheetList[2]->Background().Picture().cacheKey(),
              SheetList[0]->Background().Picture().cacheKey())
        << "one file, decoded once";
    SheetTabs->SelectTab(1);
    EXPECT_EQ(PixelAt(Shot(*CurrentSheet), 300, 100), blue) << "at its own size the right half starts at 200";

    // Room given back is taken by the next picture that changes.
    SheetList[0]->Background().SetPicFile("");
    SheetList[3]->Background().SetPicFile(picture);
    EXPECT_EQ(SheetList[3]->Background().ScaledPicture().size(), QSize(800, 1000));
    EXPECT_LE(TPictureStore::Bytes() - before, qint64(4) << 20);
    delete SheetList[3];
    delete SheetList[2];
    SheetList[1]->Background().Reset();
    // Removing sheets 3 and 2 and resetting sheet 1 drops every use of the file, so the byte count
    // is back where it started.
    EXPECT_EQ(TPictureStore::Bytes(), before) << "a sheet that goes gives its picture's memory back";
}

TEST_F(SheetBckgndTest, AFileThatGivesNoPictureLeavesTheColourAndKeepsTheName) {
    QFile garbage(dir.filePath("garbage.png"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture at all");
    garbage.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    // A missing file, a file that is no picture, a folder with a picture's name and an endless
    // device each must give no picture.
    const std::vector<std::string> names = {dir.filePath("missing.png").toStdString(),
                                            dir.filePath("garbage.png").toStdString(),
                                            dir.filePath("folder.png").toStdString(), "/dev/zero"};
    Bckgnd().SetPicMode(TSheetBckgnd::pmOrig);
    for (const std::string& name : names) {
        // The good picture is loaded first on each pass, so the failing name must clear it, not
        // merely add nothing.
        Bckgnd().SetPicFile(picture);
        ASSERT_FALSE(Bckgnd().ScaledPicture().isNull());
        Bckgnd().SetPicFile(name);
        EXPECT_EQ(Bckgnd().GetPicFile(), name);
        EXPECT_TRUE(Bckgnd().Picture().isNull()) << name;
        EXPECT_TRUE(Bckgnd().ScaledPicture().isNull()) << name;
        EXPECT_EQ(Bckgnd().GetShownWidth(), 0) << name;
        EXPECT_EQ(PixelAt(Shot(*CurrentSheet), 100, 100), paper) << name;
    }
}

TEST_F(SheetBckgndTest, ANameWithoutFolderLiesInTheProjectFolder) {
    // The project path ends in a slash; the bare name is looked up in that folder and kept as
    // given.
    TFileLoad::ProjectPath = dir.path().toStdString() + "/";
    Bckgnd().SetPicMode(TSheetBckgnd::pmOrig);
    Bckgnd().SetPicFile("halves.png");
    EXPECT_EQ(Bckgnd().GetPicFile(), "halves.png");
    EXPECT_EQ(Bckgnd().ScaledPicture().size(), QSize(400, 300));
}

TEST_F(SheetBckgndTest, ColoursPaintTheSheetAndTheTabAndResetRestoresTheDefaults) {
    EXPECT_EQ(PixelAt(Shot(*CurrentSheet), 300, 150), paper);
    Bckgnd().SetColor(0x00123456);
    EXPECT_EQ(PixelAt(Shot(*CurrentSheet), 300, 150), 0x00123456u);
    EXPECT_EQ(Bckgnd().GetColorCopy(), 0x00123456u);
    EXPECT_EQ(SheetTabs->TabColor(), paper) << "the colour alone leaves the tab";
    Bckgnd().SetTabColorFromSheet(0x00123456);
    EXPECT_EQ(SheetTabs->TabColor(), 0x00123456u);
    EXPECT_EQ(PixelAt(Shot(*SheetTabs), 100, 3), 0x00123456u);

    Bckgnd().SetPicMode(TSheetBckgnd::pmStretch);
    Bckgnd().SetPicWidth(50);
    Bckgnd().SetPicFile(picture);
    // Mode, width and file are changed before Reset, so each default it brings back is tested.
    Bckgnd().Reset();
    EXPECT_EQ(Bckgnd().GetColor(), paper);
    EXPECT_EQ(Bckgnd().GetColorCopy(), paper);
    EXPECT_EQ(Bckgnd().GetPicFile(), "");
    EXPECT_TRUE(Bckgnd().ScaledPicture().isNull());
    EXPECT_EQ(Bckgnd().GetPicMode(), TSheetBckgnd::pmFixWidth);
    EXPECT_EQ(Bckgnd().GetPicWidth(), QGuiApplication::primaryScreen()->size().width());
    EXPECT_EQ(SheetTabs->TabColor(), paper);
    EXPECT_EQ(PixelAt(Shot(*CurrentSheet), 10, 10), paper);
}

} // namespace
