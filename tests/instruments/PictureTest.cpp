#include "tests/instruments/SheetFixture.h"

#include "expression/uCompileDriver.h"
#include "instruments/uOVPicture.h"
#include "instruments/uPaintedLabel.h"
#include "instruments/uPictureSlot.h"
#include "tests/support/PngHeader.h"

#include <QDir>
#include <QPainter>
#include <cmath>
#include <limits>
#include <regex>

namespace {

using insttest::Lines;
using insttest::PixelAt;
using insttest::SheetTest;

constexpr TColor Grey = 0x808080;
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Edit mode's image of an instrument: a grab of it, taken at every property change.
class GrabbingEditMode : public TEditingHooks {
public:
    GrabbingEditMode() { InstallEditingHooks(this); }
    ~GrabbingEditMode() override { InstallEditingHooks(nullptr); }
    bool EditModeActive() override { return true; }
    QWidget* CreateEditImage(TOVElement*) override { return new QWidget; }
    void RefreshEditImage(QWidget*, TOVElement* e) override { image = e->grab().toImage(); }
    QImage image;
};

class PictureTest : public SheetTest {
protected:
    // A picture file in the test's folder: one colour, or the first colour on the left (or top)
    // half and the second on the other.
    std::string PictureFile(const std::string& name, int w, int h, TColor first, TColor second,
                            bool splitAcross = true) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(ToQColor(second));
        QPainter p(&image);
        p.fillRect(splitAcross ? QRect(0, 0, w / 2, h) : QRect(0, 0, w, h / 2), ToQColor(first));
        p.end();
        const QString path = dir.filePath(QString::fromStdString(name));
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(image.save(path, "PNG"));
        return path.toStdString();
    }
    std::string PictureFile(const std::string& name, int w, int h, TColor color) {
        return PictureFile(name, w, h, color, color);
    }

    static void SetFile(TOVPicture* e, int n, const std::string& file) {
        TFileLoad::CurrentItemIndex = n;
        e->SetPicFile(file);
    }
    static std::string SizeLine(const std::string& saved) {
        std::smatch m;
        return std::regex_search(saved, m, std::regex("size [^\r]*")) ? m.str() : std::string();
    }
    // The colour seen at a point of the inner area.
    static TColor Inside(TOVPicture& e, int x, int y) {
        return PixelAt(e, e.GetFrameWidth() + x, e.GetFrameWidth() + y);
    }
};

TEST(PictureIndex, ValueSelectsTheSmallestIndexAboveIt) {
    const struct {
        double value;
        int count;
        int index;
    } cases[] = {{0.5, 3, 1}, {1, 3, 1},       {1.0000005, 3, 1}, {1.5, 3, 2}, {2, 3, 2},
                 {2.5, 3, 3}, {7, 3, 3},       {NaN, 3, 3},       {0, 3, 0},   {0.0000005, 3, 0},
                 {-4, 3, 0},  {1e300, 10, 10}, {-INFINITY, 3, 0}, {5, 1, 1},   {0.9, 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(TOVPicture::PictureIndex(c.value, c.count), c.index) << c.value << " of " << c.count;
}

TEST_F(PictureTest, NewPictureIsAGreyEmptyAreaWithoutTitle) {
    TOVPicture* e = TOVPicture::ElemCreate();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->size(), QSize(200, 200));
    EXPECT_EQ(e->InnerPanel().geometry(), QRect(6, 6, 188, 188));
    EXPECT_EQ(e->CurrentPicture(), 1);
    EXPECT_TRUE(e->PictureControl(1).Picture().isNull());
    EXPECT_EQ(e->PictureControl(1).geometry(), QRect(0, 0, 188, 188));
    EXPECT_EQ(e->TitleLabel().Caption(), "");
    EXPECT_EQ(e->GetInit(), 1.0);
    EXPECT_EQ(Inside(*e, 94, 94), Grey);
    EXPECT_EQ(PixelAt(*e, 2, 100), clSilver) << "the frame";

    e->SetName("Tank");
    e->SetSource("#3");
    e->SetShowDenom(true);
    EXPECT_EQ(e->TitleLabel().Caption(), "Tank");
    e->SetShowSource(true);
    EXPECT_EQ(e->TitleLabel().Caption(), "Tank=#3");
    e->SetShowDenom(false);
    EXPECT_EQ(e->TitleLabel().Caption(), "=#3");
    EXPECT_EQ(e->TitleLabel().pos(), QPoint(4, 2));
    EXPECT_TRUE(insttest::InkIn(e->grab().toImage(), QRect(10, 8, 30, 12), Grey)) << "the title shows";

    e->SetFrameWidth(10);
    EXPECT_EQ(e->InnerPanel().geometry(), QRect(10, 10, 180, 180));
}

// The value picks the picture; values below 0.000001 mark the instrument hidden for the next
// run while it keeps what it shows, and the next picture clears the mark and shows it again.
TEST_F(PictureTest, ValueChoosesThePictureShown) {
    TOVPicture* e = TOVPicture::ElemCreate();
    e->SetSource("#1");
    e->SetPicQty(3);
    const TColor colors[] = {clRed, clLime, clBlue};
    for (int n = 1; n <= 3; ++n)
        SetFile(e, n, PictureFile("p" + std::to_string(n) + ".png", 400, 400, colors[n - 1]));
    ASSERT_EQ(e->size(), QSize(200, 200));
    Connect();

    const struct {
        const char* frame;
        double value;
        int picture;
        bool hidden;
    } cases[] = {{"#1F0.5;", 0, 1, false}, {"#1F1;", 0, 1, false},   {"#1F1.5;", 0, 2, false},
                 {"#1F2;", 0, 2, false},   {"#1F2.5;", 0, 3, false}, {"#1F7;", 0, 3, false},
                 {"#1F1.5;", 0, 2, false}, {nullptr, NaN, 3, false}, {"#1F0;", 0, 3, true},
                 {"#1F-4;", 0, 3, true},   {"#1F1;", 0, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame ? c.frame : "NaN");
        if (c.frame)
            ASSERT_TRUE(Parse(c.frame));
        else
            e->SetValue(c.value);
        TOVElement::RefreshAll();
        EXPECT_EQ(e->CurrentPicture(), c.picture);
        EXPECT_EQ(e->HideInRun, c.hidden);
        EXPECT_EQ(Inside(*e, 94, 94), colors[c.picture - 1]);
        EXPECT_TRUE(e->isVisible());
    }

    // Marked hidden, it goes out of sight when run mode is entered, and comes back with a picture.
    ASSERT_TRUE(Parse("#1F0;"));
    TOVElement::RefreshAll();
    SetHiddenElementsVisible(false);
    EXPECT_FALSE(e->isVisible());
    ASSERT_TRUE(Parse("#1F2;"));
    TOVElement::RefreshAll();
    EXPECT_TRUE(e->isVisible());
    EXPECT_FALSE(e->HideInRun);
    EXPECT_EQ(Inside(*e, 94, 94), clLime);
}

TEST_F(PictureTest, PictureWithoutFileShowsTheGreyPanel) {
    TOVPicture* e = TOVPicture::ElemCreate();
    e->SetPicQty(2);
    SetFile(e, 1, PictureFile("one.png", 400, 400, clRed));
    SetFile(e, 2, dir.filePath("missing.png").toStdString());
    EXPECT_EQ(Inside(*e, 94, 94), clRed);
    e->SetValue(5.0);
    e->UpdateDisplay();
    EXPECT_EQ(e->CurrentPicture(), 2);
    EXPECT_TRUE(e->PictureControl(2).Picture().isNull());
    EXPECT_EQ(Inside(*e, 94, 94), Grey);
    TFileLoad::CurrentItemIndex = 2;
    EXPECT_EQ(e->GetPicFile(), dir.filePath("missing.png").toStdString()) << "the name is kept";

    // A file that is not a picture, and one that stops being readable, leave no picture behind.
    SetFile(e, 2, WriteFile("text.png", "no picture"));
    EXPECT_TRUE(e->PictureControl(2).Picture().isNull());
    SetFile(e, 1, dir.filePath("missing.png").toStdString());
    EXPECT_TRUE(e->PictureControl(1).Picture().isNull());
}

// Each mode's size after choosing a picture, as the project file holds it, with the control's
// bounds and what shows in the inner area.
TEST_F(PictureTest, ModesSizeTheInstrumentAndThePicture) {
    const struct {
        const char* what;
        std::int32_t mode;
        int w, h;
        bool splitAcross;
        const char* size;
        QRect control;
        QPoint seen;   // a point of the inner area
        TColor colour; // seen there
    } cases[] = {
        {"fixWidth",
         TOVPicture::FixWidth,
         400,
         100,
         true,
         "size x=200 y=59",
         {0, 0, 188, 47},
         {150, 40},
         clBlue},
        {"fixHeight",
         TOVPicture::FixHeight,
         100,
         400,
         false,
         "size x=59 y=200",
         {0, 0, 47, 188},
         {40, 150},
         clBlue},
        {"orig", TOVPicture::Orig, 300, 150, true, "size x=312 y=162", {0, 0, 300, 150}, {299, 149}, clBlue},
        // The picture covers the inner area; the inner panel shows its left or top half.
        {"fit wide",
         TOVPicture::Fit,
         400,
         200,
         true,
         "size x=200 y=200",
         {0, 0, 376, 188},
         {180, 180},
         clRed},
        {"fit tall",
         TOVPicture::Fit,
         400,
         800,
         false,
         "size x=200 y=200",
         {0, 0, 188, 376},
         {180, 180},
         clRed},
        // A small picture keeps its own size in the top-left corner.
        {"fit small", TOVPicture::Fit, 50, 50, true, "size x=200 y=200", {0, 0, 188, 188}, {100, 100}, Grey},
        {"stretch",
         TOVPicture::Stretch,
         400,
         100,
         true,
         "size x=200 y=200",
         {0, 0, 188, 188},
         {187, 187},
         clBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TOVPicture* e = TOVPicture::ElemCreate();
        e->SetViewMode(c.mode);
        SetFile(e, 1, PictureFile(std::string(c.what) + ".png", c.w, c.h, clRed, clBlue, c.splitAcross));
        EXPECT_EQ(SizeLine(Save({e})), c.size);
        EXPECT_EQ(e->PictureControl(1).geometry(), c.control);
        EXPECT_EQ(Inside(*e, c.seen.x(), c.seen.y()), c.colour);
        EXPECT_EQ(Inside(*e, 2, 2), clRed) << "drawn from the top-left corner";
        delete e;
    }
}

// Changing the mode lays out every picture anew; resizing lays out only the one shown.
TEST_F(PictureTest, ModeChangeAndResizeLayOutThePictures) {
    TOVPicture* e = TOVPicture::ElemCreate();
    e->SetViewMode(TOVPicture::Stretch);
    e->SetPicQty(2);
    SetFile(e, 1, PictureFile("a.png", 300, 150, clRed));
    SetFile(e, 2, PictureFile("b.png", 100, 50, clBlue));
    e->SetViewMode(TOVPicture::Orig);
    EXPECT_EQ(e->size(), QSize(312, 162));
    EXPECT_EQ(e->PictureControl(2).geometry(), QRect(0, 0, 188, 188)) << "the inner area then";

    e->SetValue(2.0);
    e->UpdateDisplay();
    EXPECT_EQ(e->size(), QSize(112, 62));
    EXPECT_EQ(e->PictureControl(2).geometry(), QRect(0, 0, 100, 50));
    EXPECT_EQ(e->PictureControl(1).geometry(), QRect(0, 0, 300, 150)) << "kept until it is shown";
    EXPECT_EQ(Inside(*e, 99, 49), clBlue);

    e->SetViewMode(TOVPicture::FixWidth);
    e->SetWidth(412);
    EXPECT_EQ(e->size(), QSize(412, 212)) << "the height follows the width";
    EXPECT_EQ(e->PictureControl(2).geometry(), QRect(0, 0, 400, 200));
    EXPECT_EQ(Inside(*e, 99, 49), clBlue);
    EXPECT_EQ(Inside(*e, 200, 100), Grey) << "a smaller picture is not scaled up";
}

// With no inner area left the layout shrinks the picture to nothing and nothing fails.
TEST_F(PictureTest, InnerAreaWithoutSizeIsHarmless) {
    for (std::int32_t mode : {TOVPicture::Fit, TOVPicture::Stretch, TOVPicture::FixWidth,
                              TOVPicture::FixHeight, TOVPicture::Orig}) {
        SCOPED_TRACE(mode);
        TOVPicture* e = TOVPicture::ElemCreate();
        e->SetViewMode(mode);
        SetFile(e, 1, PictureFile("p.png", 40, 20, clRed));
        e->SetFrameWidth(150);
        e->SetWidth(100);
        e->SetHeight(10);
        e->SetFrameWidth(-3);
        EXPECT_FALSE(e->grab().isNull());
        e->SetFrameWidth(std::numeric_limits<std::int32_t>::max());
        EXPECT_LE(e->width(), QWIDGETSIZE_MAX);
        delete e;
    }
}

// The init value shows its picture at once, in edit mode's image too.
TEST_F(PictureTest, InitValueShowsItsPictureAtOnce) {
    GrabbingEditMode editMode;
    TOVPicture* e = TOVPicture::ElemCreate();
    e->SetPicQty(3);
    const TColor colors[] = {clRed, clLime, clBlue};
    for (int n = 1; n <= 3; ++n)
        SetFile(e, n, PictureFile("i" + std::to_string(n) + ".png", 400, 400, colors[n - 1]));
    e->SetInitValue(3);
    EXPECT_EQ(e->CurrentPicture(), 3);
    EXPECT_FALSE(e->Changed());
    EXPECT_EQ(FromQColor(editMode.image.pixelColor(100, 100)), clBlue);
    e->SetInitValue(0);
    EXPECT_TRUE(e->HideInRun);
    EXPECT_EQ(e->CurrentPicture(), 3);
    e->ResetValue();
    EXPECT_TRUE(e->HideInRun);
}

// The count is clamped and decides which file keys are saved; a key above it is still read.
TEST_F(PictureTest, PictureCountGovernsTheSavedFiles) {
    TOVPicture* e = TOVPicture::ElemCreate();
    e->SetPicQty(0);
    EXPECT_EQ(e->GetPicQty(), 1);
    e->SetPicQty(12);
    EXPECT_EQ(e->GetPicQty(), 10);
    e->SetPicQty(2);
    for (int n = 1; n <= 4; ++n)
        SetFile(e, n, "p" + std::to_string(n) + ".png");
    const std::string saved = Save({e});
    EXPECT_NE(saved.find("picQty 2\r\npicFile1 \"p1.png\"\r\npicFile2 \"p2.png\"\r\ninit 1\r\n"),
              std::string::npos)
        << saved;
    EXPECT_EQ(saved.find("picFile3"), std::string::npos);

    WriteFile("project.visu", Lines({"OVPICTURE", "picQty 15", "picFile1 \"a.png\"", "picFile5 \"e.png\"",
                                     "OVPICTURE", "picQty -3"}));
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 2u);
    auto* a = static_cast<TOVPicture*>(loaded[0]);
    EXPECT_EQ(a->GetPicQty(), 10);
    EXPECT_EQ(a->PicFile(5), "e.png");
    EXPECT_EQ(static_cast<TOVPicture*>(loaded[1])->GetPicQty(), 1);
}

// A saved picture instrument loads back as it was, with names relative to the project folder
// ("\" as the separator) and its picture-dependent size.
TEST_F(PictureTest, RoundTripsThroughTheProjectFile) {
    PictureFile("pics/wide.png", 300, 150, clRed, clBlue);
    TOVPicture* e = TOVPicture::ElemCreate();
    e->SetName("Tür");
    e->SetSource("#2+1");
    e->SetShowDenom(true);
    e->SetViewMode(TOVPicture::Orig);
    e->move(30, 40);
    e->SetPicQty(2);
    SetFile(e, 1, "pics\\wide.png");
    e->SetInitValue(0.5);
    TFontData font;
    font.Name = "DejaVu Sans";
    font.Size = 14;
    font.Color = clYellow;
    e->SetFont(font);
    e->SetFrameColor(clNavy);
    e->SetFrameWidth(4);
    ASSERT_EQ(e->size(), QSize(308, 158));
    const std::string saved = Save({e});
    EXPECT_EQ(saved.substr(0, saved.find("position")),
              Lines({"OVPICTURE", "disabled false", "denom \"Tür\"", "source \"#2+1\"", "showDenom true",
                     "showSource false", "viewMode orig"}));

    delete e;
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    auto* copy = static_cast<TOVPicture*>(loaded[0]);
    EXPECT_EQ(copy->geometry(), QRect(30, 40, 308, 158));
    EXPECT_EQ(copy->TitleLabel().Caption(), "Tür");
    EXPECT_EQ(copy->GetFont(), font);
    EXPECT_EQ(Inside(*copy, 10, 100), clRed);
    EXPECT_EQ(Inside(*copy, 290, 100), clBlue);
    EXPECT_EQ(Save({copy}), saved);
}

// An instrument on a sheet that is not shown takes its picture's size and layout at once.
TEST_F(PictureTest, HiddenInstrumentLaysOutAtOnce) {
    auto* hiddenSheet = new QWidget(sheet.get());
    auto* e = new TOVPicture(hiddenSheet);
    ASSERT_FALSE(e->isVisible());
    e->SetViewMode(TOVPicture::Orig);
    SetFile(e, 1, PictureFile("h.png", 300, 150, clRed));
    EXPECT_EQ(e->size(), QSize(312, 162));
    EXPECT_EQ(e->InnerPanel().geometry(), QRect(6, 6, 300, 150));
    EXPECT_EQ(e->PictureControl(1).geometry(), QRect(0, 0, 300, 150));
}

} // namespace

namespace {

using insttest::PictureBudget;

// One file named in all ten slots of two instruments is decoded once: every slot shows the same
// pixels, and the project fits into a budget that holds the picture once but not twice.
TEST_F(PictureTest, OneFileInTheSlotsOfTwoInstrumentsIsDecodedOnce) {
    PictureFile("big.png", 2000, 2000, clRed);
    constexpr qint64 pictureBytes = 2000 * 2000 * 4;
    PictureBudget budget(pictureBytes * 3 / 2);
    const qint64 before = TPictureStore::Bytes();
    std::string project;
    for (int i = 0; i < 2; ++i) {
        project += "OVPICTURE\r\nviewMode fit\r\npicQty 10\r\n";
        for (int n = 1; n <= TOVPicture::MaxPictures; ++n)
            project += "picFile" + std::to_string(n) + " \"big.png\"\r\n";
    }
    std::ofstream(TFileLoad::ProjectFile, std::ios::binary) << project;
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 2u);
    const qint64 pixels = static_cast<TOVPicture*>(loaded[0])->PictureControl(1).Picture().cacheKey();
    for (TOVElement* element : loaded) {
        auto* e = static_cast<TOVPicture*>(element);
        for (int n = 1; n <= TOVPicture::MaxPictures; ++n)
            EXPECT_EQ(e->PictureControl(n).Picture().cacheKey(), pixels) << n;
        EXPECT_EQ(Inside(*e, 50, 50), clRed);
        EXPECT_TRUE(e->toolTip().isEmpty());
    }
    EXPECT_EQ(TPictureStore::Bytes() - before, pictureBytes);
    for (TOVElement* element : loaded)
        delete element;
    EXPECT_EQ(TPictureStore::Bytes(), before) << "the last holder gives the memory back";
}

// A picture beyond what the budget leaves is not decoded: the instrument shows its grey face and
// keeps the file name, and its tool tip says why; a picture that fits takes its place again.
TEST_F(PictureTest, APictureBeyondTheBudgetShowsTheEmptyFaceAndSaysWhy) {
    const std::string small = PictureFile("small.png", 100, 100, clBlue);
    const std::string big = PictureFile("big.png", 2000, 2000, clRed);
    PictureBudget budget(1 << 20);
    TOVPicture* e = TOVPicture::ElemCreate();
    SetFile(e, 1, small);
    ASSERT_EQ(Inside(*e, 50, 50), clBlue);
    SetFile(e, 1, big);
    EXPECT_EQ(Inside(*e, 50, 50), Grey);
    EXPECT_EQ(e->PicFile(1), big);
    EXPECT_TRUE(e->PictureControl(1).OverBudget());
    EXPECT_TRUE(e->toolTip().contains(QString::fromStdString(big))) << e->toolTip().toStdString();
    EXPECT_TRUE(e->toolTip().contains(TPictureStore::OverBudgetText().Text())) << e->toolTip().toStdString();
    EXPECT_NE(Save({e}).find("picFile1 \"" + big + "\""), std::string::npos);
    SetFile(e, 1, small);
    EXPECT_EQ(Inside(*e, 50, 50), clBlue);
    EXPECT_TRUE(e->toolTip().isEmpty());
}

// A picture that cannot be shown (missing, no picture, too large ever to be shown) leaves the
// grey face, and the tool tip names each such file with its reason, one a line; a picture that
// is shown takes its line away.
TEST_F(PictureTest, APictureThatCannotBeShownIsNamedWithItsReasonInTheToolTip) {
    const std::string good = PictureFile("good.png", 100, 100, clBlue);
    const std::string missing = dir.filePath("missing.png").toStdString();
    const std::string garbage = dir.filePath("garbage.png").toStdString();
    std::ofstream(garbage) << "no picture";
    const std::string huge = dir.filePath("huge.png").toStdString();
    ASSERT_TRUE(testsupport::WritePngHeader(QString::fromStdString(huge), 9000, 8, testsupport::PngRgba));
    TOVPicture* e = TOVPicture::ElemCreate();
    e->SetPicQty(3);
    SetFile(e, 1, missing);
    SetFile(e, 2, garbage);
    SetFile(e, 3, huge);
    EXPECT_EQ(Inside(*e, 50, 50), Grey);
    EXPECT_EQ(e->toolTip().toStdString(), missing + ": Datei nicht gefunden\n" + garbage +
                                              ": kein lesbares Bild\n" + huge + ": Bild zu groß");
    SetFile(e, 1, good);
    EXPECT_EQ(Inside(*e, 50, 50), clBlue);
    EXPECT_EQ(e->toolTip().toStdString(), garbage + ": kein lesbares Bild\n" + huge + ": Bild zu groß");
    SetFile(e, 2, "");
    SetFile(e, 3, good);
    EXPECT_TRUE(e->toolTip().isEmpty()) << e->toolTip().toStdString();
}

// In orig mode the instrument takes the picture's width directly, yet no wider than any
// instrument may be, whatever the picture or the frame.
TEST_F(PictureTest, OrigModeKeepsToTheSizeCap) {
    const struct {
        int pictureWidth;
        std::int32_t frameWidth;
    } cases[] = {{9500, 6}, {300, 2000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameWidth);
        TOVPicture* e = TOVPicture::ElemCreate();
        e->SetFrameWidth(c.frameWidth);
        e->SetViewMode(TOVPicture::Orig);
        SetFile(e, 1,
                PictureFile("wide" + std::to_string(c.pictureWidth) + ".png", c.pictureWidth, 2, clRed));
        EXPECT_LE(e->width(), TOVElement::MaxCoordinate);
        EXPECT_LE(e->height(), TOVElement::MaxCoordinate);
        delete e;
    }
}

} // namespace
