/*
 * Drives the property editor pages of the gauge, bar graph, LED, blink LED, LED row and picture
 * instruments, as a click on the instrument's image loads them. The fixture shows an instrument,
 * picks combo entries as a user would, diffs saved section values around an action, and checks
 * that the size row and the edit-mode selection frame follow the instrument's size. The tests
 * check that modes and counts show or hide their rows and grey their fields, that the rows below
 * move by 40 pixels per shown row, that each row edits its own keys, and that options which resize
 * an instrument reload the size row.
 */
#include "editing/uEditingInit.h"
#include "instruments/uOVAnalogDisp.h"
#include "instruments/uOVBargraph.h"
#include "instruments/uOVBlinkLED.h"
#include "instruments/uOVLED.h"
#include "instruments/uOVMultiLED.h"
#include "instruments/uOVPicture.h"
#include "tests/editing/EditingFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <set>

namespace {

using edittest::EditingTest;

// The pages of the display instruments and of the picture instrument, shown as a click on the
// instrument's image shows them.
class DisplayPagesTest : public EditingTest {
protected:
    // The click on the image loads the instrument into its page; tests read the page only after
    // this.
    template <class T> T* Show(int left = 20, int top = 20) {
        T* element = Create<T>(left, top);
        ClickImage(element);
        return element;
    }
    static QString Caption(TEEEintrag* row) {
        return row->CaptionLabel() ? row->CaptionLabel()->text() : QString();
    }
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so it
    // is emitted by hand to reach the page's handler.
    static void Choose(TEEEintrag* row, int index) {
        QComboBox* combo = dynamic_cast<TEEEAuswahlbox*>(row)->ComboBox();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // The keys of the element's section whose values the action changed.
    static std::set<std::string> KeysChangedBy(TOVElement* element, const std::function<void()>& action) {
        // Compares keys present after the action with their values before; a key that appears only
        // after the action makes at() throw.
        const auto before = SectionValues(element);
        action();
        std::set<std::string> keys;
        for (const auto& [key, value] : SectionValues(element))
            if (before.at(key) != value) keys.insert(key);
        return keys;
    }
    // The element's size, as the size row shows it and as edit mode frames it.
    static void ExpectSizeShown(TOVElement* element, TEEEIntPaar* sizeRow) {
        // Both the size row's text and the selection frame are checked; the frame is the
        // instrument's geometry grown by 3 pixels on every side.
        EXPECT_EQ(sizeRow->Edit(0)->text(), QString::number(element->width()));
        EXPECT_EQ(sizeRow->Edit(1)->text(), QString::number(element->height()));
        EXPECT_EQ(SelectionFrame(Image(element))->geometry(), element->geometry().adjusted(-3, -3, 3, 3));
    }
    // Writes a solid blue picture of the given size into the temporary directory and returns its
    // path; a failed save is recorded but the path is still returned.
    static QString WritePicture(const QTemporaryDir& dir, const QString& name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString file = dir.filePath(name);
        EXPECT_TRUE(image.save(file));
        return file;
    }
};

// Rows of the gauge's page (0-based).
enum {
    // These indices must match the page's row order; tests assert a caption where an index is
    // first relied on.
    gName = 2,
    gOutName = 3,
    gInput = 4,
    gOutput = 5,
    gUnit = 6,
    gMode = 8,
    gOrientation = 9,
    gNumeric = 11,
    gSize = 17,
    gSliderSteps = 24
};

// imOut hides the name and input rows, imIn hides the output name and output rows, and imInOut
// shows all four.
TEST_F(DisplayPagesTest, GaugeModeShowsItsSideRowsAndGreysTheSliderStepsWithoutOutput) {
    auto* gauge = Show<TOVAnalogDisp>();
    TEEListing* page = Page(TElementRecord::AnalogDisp);
    ASSERT_EQ(Caption(Row(page, gSliderSteps)), "Schritte Schieber");
    auto* steps = RowAs<TEEEIntFeld>(page, gSliderSteps);
    // in and out tell which pairs of rows show; the slider steps field is editable only with an
    // output.
    struct {
        int mode;
        bool in, out;
    } cases[] = {{imOut, false, true}, {imInOut, true, true}, {imIn, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Choose(Row(page, gMode), c.mode);
        EXPECT_EQ(gauge->GetMode(), c.mode);
        EXPECT_EQ(!Row(page, gName)->isHidden(), c.in);
        EXPECT_EQ(!Row(page, gInput)->isHidden(), c.in);
        EXPECT_EQ(!Row(page, gOutName)->isHidden(), c.out);
        EXPECT_EQ(!Row(page, gOutput)->isHidden(), c.out);
        EXPECT_EQ(steps->Edit()->isEnabled(), c.out);
        TEEEintrag* line = Row(page, 1);
        // The unit row sits 40 pixels lower for each of the four mode rows shown: imInOut puts it
        // 160 below the end of row 1, imIn and imOut 80.
        EXPECT_EQ(Row(page, gUnit)->y(), line->y() + line->height() + 40 * (2 * c.in + 2 * c.out));
    }
    // A gauge that is loaded in another mode shows that mode's rows; the page title's switch
    // still greys every row.
    auto* slider = Create<TOVAnalogDisp>(300, 20);
    // A gauge loaded already in imOut and disabled must bring its own mode rows and its greyed
    // state with it.
    slider->SetMode(imOut);
    slider->SetDisabled(true);
    ClickImage(slider);
    EXPECT_TRUE(Row(page, gInput)->isHidden());
    EXPECT_FALSE(Row(page, gOutput)->isHidden());
    // The whole steps row is greyed while the instrument is disabled, not only its edit field.
    EXPECT_FALSE(steps->isEnabled());
    // The check box in the page title enables the instrument again and the steps field with it.
    Check(RowAs<TEEETitelActive>(page, 0)->CheckBox());
    EXPECT_FALSE(slider->GetDisabled());
    EXPECT_TRUE(steps->Edit()->isEnabled());
    Enter(steps->Edit(), "7");
    EXPECT_EQ(slider->GetSlideSpacing(), 7);
}

TEST_F(DisplayPagesTest, GaugeOptionsThatResizeItReloadTheSizeRow) {
    auto* gauge = Show<TOVAnalogDisp>();
    TEEListing* page = Page(TElementRecord::AnalogDisp);
    auto* size = RowAs<TEEEIntPaar>(page, gSize);
    // Turns the numeric value on; the later click turns it off again.
    Check(RowAs<TEEEAuswahlFeld>(page, gNumeric)->CheckBox());
    ASSERT_TRUE(gauge->GetShowNumeric());
    ExpectSizeShown(gauge, size);

    const int before = gauge->height();
    // Each option below changes the instrument's size, and after each one the size row and frame
    // must show the new size.
    Choose(Row(page, gMode), imInOut);
    EXPECT_GT(gauge->height(), before) << "a second value line";
    ExpectSizeShown(gauge, size);

    const QSize horizontal = gauge->size();
    Choose(Row(page, gOrientation), orVert);
    EXPECT_NE(gauge->size(), horizontal);
    ExpectSizeShown(gauge, size);

    const int withValues = gauge->height();
    // A second click on the numeric box turns the numeric value off, so the gauge gets shorter.
    Check(RowAs<TEEEAuswahlFeld>(page, gNumeric)->CheckBox());
    EXPECT_LT(gauge->height(), withValues);
    ExpectSizeShown(gauge, size);
    const int untitled = gauge->height();
    // Showing the name adds a title line, so the gauge grows.
    Check(RowAs<TEEEZeichenUAuswahl>(page, gName)->CheckBox());
    EXPECT_TRUE(gauge->GetShowName());
    EXPECT_GT(gauge->height(), untitled);
    ExpectSizeShown(gauge, size);
}

// For the bar graph, only the input and output rows follow the mode.
TEST_F(DisplayPagesTest, BarGraphModeShowsItsInputAndOutputRows) {
    auto* bar = Show<TOVBargraph>();
    TEEListing* page = Page(TElementRecord::Bargraph);
    TEEEintrag* input = Row(page, 3);
    TEEEintrag* output = Row(page, 4);
    TEEEintrag* unit = Row(page, 5);
    // Row 4 must be an output row before the cases rely on it.
    ASSERT_TRUE(dynamic_cast<TEEEAusgang*>(output));
    struct {
        int mode;
        bool in, out;
    } cases[] = {{imIn, true, false}, {imOut, false, true}, {imInOut, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Choose(Row(page, 7), c.mode);
        EXPECT_EQ(bar->GetMode(), c.mode);
        EXPECT_EQ(!input->isHidden(), c.in);
        EXPECT_EQ(!output->isHidden(), c.out);
        // The unit row sits one row under row 2 plus one row each for input and output: imIn puts
        // it 80 below, imInOut 120.
        EXPECT_EQ(unit->y(), Row(page, 2)->y() + 40 * (1 + c.in + c.out));
    }
    // Showing the name adds a title line: the size row shows the new height.
    Check(RowAs<TEEEZeichenUAuswahl>(page, 2)->CheckBox());
    ExpectSizeShown(bar, RowAs<TEEEIntPaar>(page, 11));
}

TEST_F(DisplayPagesTest, LedShowsARowPerColourInUse) {
    auto* led = Show<TOVLED>();
    TEEListing* page = Page(TElementRecord::LED);
    // Rows 9 to 19 are the colours for values 0 to 10; the count row decides how many of rows 10
    // to 19 show.
    auto* count = RowAs<TEEEIntFeld>(page, 8);
    ASSERT_EQ(Caption(count), "Anzahl Farben");
    EXPECT_EQ(Caption(Row(page, 9)), "Nachtfarbe (=0)");
    EXPECT_EQ(Caption(Row(page, 10)), "LeuchtFarbe (=1)");
    EXPECT_EQ(Caption(Row(page, 19)), "LeuchtFarbe (=10)");
    TEEEintrag* after = Row(page, 20);
    // The typed count is kept within 1 to 10: 12 becomes 10 and 0 becomes 1, and the field shows
    // the kept number.
    struct {
        const char* typed;
        int kept;
    } cases[] = {{"3", 3}, {"12", 10}, {"0", 1}, {"10", 10}, {"2", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Enter(count->Edit(), c.typed);
        EXPECT_EQ(led->GetColorQty(), c.kept);
        EXPECT_EQ(count->Edit()->text(), QString::number(c.kept));
        for (int n = 1; n <= 10; ++n)
            EXPECT_EQ(!Row(page, 9 + n)->isHidden(), n <= c.kept) << n;
        // Row 20 sits under the night colour row and one 40-pixel row per colour in use: with 3
        // colours, 160 under row 9.
        EXPECT_EQ(after->y(), Row(page, 9)->y() + 40 * (1 + c.kept));
    }
    // An LED with another count shows its own rows, also after the pages were captioned anew.
    RebuildEditingTexts();
    // After the captions are rebuilt, row 14 keeps its caption for value 5.
    EXPECT_EQ(Caption(Row(page, 14)), "LeuchtFarbe (=5)");
    // A second LED with 5 colours must show rows up to 14, even though the page last showed 2
    // colours.
    auto* other = Create<TOVLED>(200, 20);
    other->SetColorQty(5);
    ClickImage(other);
    EXPECT_FALSE(Row(page, 14)->isHidden());
    EXPECT_TRUE(Row(page, 15)->isHidden());
}

// Each row edits its own key, also where rows of one kind stand side by side.
TEST_F(DisplayPagesTest, EditsLandInTheirKeys) {
    // kind picks the instrument and its page; row is the 0-based index on that page; keys are
    // every section key the edit may change.
    struct Case {
        TElementRecord kind;
        std::size_t row;
        const char* caption;
        std::set<std::string> keys;
    };
    // Two rows that share a caption, such as both Leuchteffekt rows of the bar graph, must each
    // change a different key.
    const Case cases[] = {
        {TElementRecord::AnalogDisp, gOutName, "Name Ausgang", {"outDenom", "showOutName"}},
        {TElementRecord::AnalogDisp, gOutput, "Ausgang", {"outSource", "showOutSource"}},
        {TElementRecord::AnalogDisp, 21, "Teilung", {"spacing", "subspacing"}},
        {TElementRecord::AnalogDisp, 22, "Skalenstärke", {"thickness", "subThickness"}},
        {TElementRecord::AnalogDisp, 28, "Zeigerfarbe", {"needleColor"}},
        {TElementRecord::AnalogDisp, 29, "Skalenfarbe", {"scaleColor"}},
        {TElementRecord::AnalogDisp, 30, "Hintergrundfarbe", {"bckGndColor"}},
        {TElementRecord::AnalogDisp, 31, "Skalenhintergrund", {"scaleBckGndColor"}},
        {TElementRecord::Bargraph, 4, "Ausgang", {"outSource"}},
        {TElementRecord::Bargraph, 19, "Randabstand", {"clearance"}},
        {TElementRecord::Bargraph, 23, "Leuchteffekt", {"effectA"}},
        {TElementRecord::Bargraph, 24, "Leuchteffekt", {"effectB"}},
        {TElementRecord::Bargraph, 26, "Leuchtfarbe", {"lightColor"}},
        {TElementRecord::Bargraph, 27, "Schattenfarbe", {"darkColor"}},
        {TElementRecord::Bargraph, 28, "Balkenhintergrund", {"scaleBckGndColor"}},
        {TElementRecord::Bargraph, 29, "Hintergrundfarbe", {"bckGndColor"}},
        {TElementRecord::LED, 9, "Nachtfarbe (=0)", {"ledOff"}},
        {TElementRecord::LED, 16, "LeuchtFarbe (=7)", {"ledColor7"}},
        {TElementRecord::BlinkLED, 8, "Nachtfarbe  (=0)", {"ledOffColor"}},
        {TElementRecord::BlinkLED, 9, "LeuchtFarbe (=1)", {"ledColor", "ledOffColor"}},
        {TElementRecord::BlinkLED, 11, "Einschaltdauer/Sek.", {"onTime"}},
        {TElementRecord::MultiLED, 10, "Bitbreite", {"bits"}},
        {TElementRecord::MultiLED, 11, "Nachtfarbe", {"ledOffColor"}},
        {TElementRecord::MultiLED, 12, "Leuchtfarbe", {"ledColor", "ledOffColor"}},
        {TElementRecord::MultiLED, 15, "Hintergrundfarbe", {"backGndColor"}},
        {TElementRecord::MultiLED, 16, "Rahmenfarbe", {"frameColor"}},
        {TElementRecord::Picture, 13, "Bilddatei (=3)", {"picFile3"}},
        {TElementRecord::Picture, 22, "Anfangswert", {"init"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TOVElement* element = nullptr;
        // A fresh instrument is made for each case, so no earlier edit shows in the diff.
        switch (c.kind) {
        case TElementRecord::AnalogDisp:
            element = Create<TOVAnalogDisp>(20, 20);
            break;
        case TElementRecord::Bargraph:
            element = Create<TOVBargraph>(20, 20);
            break;
        case TElementRecord::LED:
            element = Create<TOVLED>(20, 20);
            break;
        case TElementRecord::BlinkLED:
            element = Create<TOVBlinkLED>(20, 20);
            break;
        case TElementRecord::MultiLED:
            element = Create<TOVMultiLED>(20, 20);
            break;
        // Any other kind makes a picture, the only other kind in the table.
        default:
            element = Create<TOVPicture>(20, 20);
            break;
        }
        ClickImage(element);
        // The caption check guards the index: a shifted page fails here, not in the key
        // comparison.
        TEEEintrag* row = Row(Page(c.kind), c.row);
        ASSERT_EQ(Caption(row), c.caption);
        // The first matching cast picks the edit, and pair rows get both of their fields, which is
        // why those cases expect two keys.
        const auto keys = KeysChangedBy(element, [&] {
            if (auto* r = dynamic_cast<TEEEFarbe*>(row)) {
                // Colour rows get a colour value; a light colour row also sets its night colour,
                // so those cases expect both keys.
                Enter(r->Edit(), "$00123456");
            } else if (auto* r = dynamic_cast<TEEEZeichenUAuswahl*>(row)) {
                // Rows with both text and a check box get both, so their cases expect a text key
                // and a show key.
                Enter(r->Edit(), "#7");
                Check(r->CheckBox());
            } else if (auto* r = dynamic_cast<TEEEZeichenfeld*>(row)) {
                Enter(r->Edit(), "#7");
            } else if (auto* r = dynamic_cast<TEEEAuswahlFeld*>(row)) {
                Check(r->CheckBox());
            } else if (auto* r = dynamic_cast<TEEEEinfachFeld*>(row)) {
                Enter(r->Edit(), "17");
            } else if (auto* r = dynamic_cast<TEEEPaarFeld*>(row)) {
                Enter(r->Edit(0), "17");
                Enter(r->Edit(1), "17");
            } else if (auto* r = dynamic_cast<TEEEDoppelFeld*>(row)) {
                Enter(r->Edit(0), "17");
                Enter(r->Edit(1), "17");
            } else if (auto* r = dynamic_cast<TEEEDateiFeld*>(row)) {
                Enter(r->Edit(), "bild.png");
            }
        });
        // Exactly these keys, with no extra one from a neighbouring row.
        EXPECT_EQ(keys, c.keys);
    }
}

// Setting a light colour fills in a matching night colour at once, and the night colour row shows
// it straight away.
TEST_F(DisplayPagesTest, LightColourShowsTheNightColourItBringsAtOnce) {
    // The blink LED: the night colour is a tenth of the light colour.
    auto* blink = Show<TOVBlinkLED>();
    TEEListing* blinkPage = Page(TElementRecord::BlinkLED);
    auto* night = RowAs<TEEEFarbe>(blinkPage, 8);
    Enter(RowAs<TEEEFarbe>(blinkPage, 9)->Edit(), "$000000FF");
    // 0xFF divided by 10 is 25, which is 0x19.
    EXPECT_EQ(blink->GetLedOffColor(), TColor(0x19));
    EXPECT_EQ(night->Edit()->text(), "$00000019");
    Enter(night->Edit(), "$00000033");
    EXPECT_EQ(blink->GetLedOffColor(), TColor(0x33));
    EXPECT_EQ(blink->GetLedColor(), TColor(0xFF)) << "the night colour leaves the light colour";

    // The LED row: the night colour is 40 % of the light colour.
    auto* row = Show<TOVMultiLED>(20, 200);
    TEEListing* rowPage = Page(TElementRecord::MultiLED);
    Enter(RowAs<TEEEFarbe>(rowPage, 12)->Edit(), "$000000FF");
    // 40 % of 0xFF is 102, which is 0x66.
    EXPECT_EQ(row->GetLedOffColor(), TColor(0x66));
    EXPECT_EQ(RowAs<TEEEFarbe>(rowPage, 11)->Edit()->text(), "$00000066");
}

TEST_F(DisplayPagesTest, LedRowShowOptionsResizeItAndTheSizeRowFollows) {
    auto* row = Show<TOVMultiLED>();
    TEEListing* page = Page(TElementRecord::MultiLED);
    auto* size = RowAs<TEEEIntPaar>(page, 8);
    ASSERT_EQ(row->height(), 40);
    // The show option on row 5 makes the LED row taller than its 40 pixels, and the size row
    // follows.
    Check(RowAs<TEEEAuswahlFeld>(page, 5)->CheckBox());
    EXPECT_GT(row->height(), 40);
    ExpectSizeShown(row, size);
    // With the name shown, turning the row 5 option off still leaves the LED row taller than 40.
    Check(RowAs<TEEEZeichenUAuswahl>(page, 2)->CheckBox());
    Check(RowAs<TEEEAuswahlFeld>(page, 5)->CheckBox());
    EXPECT_GT(row->height(), 40) << "the name still shows";
    // Hiding the name again brings the LED row back to 40 pixels.
    Check(RowAs<TEEEZeichenUAuswahl>(page, 2)->CheckBox());
    EXPECT_EQ(row->height(), 40);
    ExpectSizeShown(row, size);
    // The frame colour row sets the bar's gap colour.
    Enter(RowAs<TEEEFarbe>(page, 16)->Edit(), "$00336699");
    EXPECT_EQ(row->Bar().GapColor, TColor(0x336699)) << "the frame colour is the gap colour";
}

// Rows of the picture's page (0-based).
enum { pMode = 5, pSize = 8, pCount = 10, pFile1 = 11 };

// The picture starts in the width-fixing mode, so only the width is editable and the height comes
// from the picture file.
TEST_F(DisplayPagesTest, PictureSizeFieldsFollowTheModeAndTheCountShowsItsFileRows) {
    QTemporaryDir dir;
    const QString wide = WritePicture(dir, "breit.png", 400, 100);
    auto* picture = Show<TOVPicture>();
    TEEListing* page = Page(TElementRecord::Picture);
    auto* size = RowAs<TEEEIntPaar>(page, pSize);
    ASSERT_EQ(Caption(Row(page, pFile1)), "Bilddatei (=1)");
    // The 400x100 file gives 200x59: the expectations here fit a 12-pixel margin around a picture
    // kept at 4 to 1, since (200 - 12) / 4 + 12 = 59.
    Enter(RowAs<TEEEBildDatei>(page, pFile1)->Edit(), wide);
    EXPECT_EQ(picture->size(), QSize(200, 59)) << "fixWidth takes the height from the picture";
    ExpectSizeShown(picture, size);
    EXPECT_FALSE(size->Edit(1)->isEnabled());

    // Orig greys both size fields, Fit and Stretch free both, FixHeight frees only the height and
    // FixWidth only the width.
    struct {
        int mode;
        bool widthEditable, heightEditable;
    } cases[] = {{TOVPicture::Orig, false, false},
                 {TOVPicture::Fit, true, true},
                 {TOVPicture::FixHeight, false, true},
                 {TOVPicture::Stretch, true, true},
                 {TOVPicture::FixWidth, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Choose(Row(page, pMode), c.mode);
        EXPECT_EQ(picture->GetViewMode(), c.mode);
        EXPECT_EQ(size->Edit(0)->isEnabled(), c.widthEditable);
        EXPECT_EQ(size->Edit(1)->isEnabled(), c.heightEditable);
        ExpectSizeShown(picture, size);
    }
    // Orig sized the picture to its file plus 12 on each dimension, and the modes after it kept
    // that size.
    EXPECT_EQ(picture->size(), QSize(412, 112)) << "as orig left it";
    // The side the mode takes from the picture follows the other one.
    Enter(size->Edit(0), "812");
    // Back in FixWidth, width 812 gives height (812 - 12) / 4 + 12 = 212.
    EXPECT_EQ(picture->size(), QSize(812, 212));
    ExpectSizeShown(picture, size);
    // In FixHeight the height is typed and the width follows: height 62 gives width (62 - 12) * 4
    // + 12 = 212.
    Choose(Row(page, pMode), TOVPicture::FixHeight);
    Enter(size->Edit(1), "62");
    EXPECT_EQ(picture->size(), QSize(212, 62));
    ExpectSizeShown(picture, size);

    // The picture count is kept within 1 to 10, like the LED's colour count.
    struct {
        const char* typed;
        int kept;
    } counts[] = {{"3", 3}, {"5", 5}, {"0", 1}, {"12", 10}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.typed);
        // Rows 11 to 20 are file rows 1 to 10; only the first kept ones show.
        Enter(RowAs<TEEEIntFeld>(page, pCount)->Edit(), c.typed);
        EXPECT_EQ(picture->GetPicQty(), c.kept);
        for (int n = 1; n <= 10; ++n)
            EXPECT_EQ(!Row(page, pFile1 - 1 + n)->isHidden(), n <= c.kept) << n;
        // Row 21 sits 40 pixels under file row 1 for each file row shown.
        EXPECT_EQ(Row(page, pFile1 + 10)->y(), Row(page, pFile1)->y() + 40 * c.kept);
    }
}

// Another picture shown on the page brings its own greyed fields and file rows.
TEST_F(DisplayPagesTest, PicturePageLoadsTheModeAndCountOfThePictureShown) {
    // The two pictures differ in mode and count, so switching between them must reload the greying
    // and the file rows.
    auto* orig = Create<TOVPicture>(20, 20);
    orig->SetViewMode(TOVPicture::Orig);
    orig->SetPicQty(3);
    auto* fit = Create<TOVPicture>(300, 20);
    fit->SetViewMode(TOVPicture::Fit);
    TEEListing* page = Page(TElementRecord::Picture);
    auto* size = RowAs<TEEEIntPaar>(page, pSize);
    // files is the number of file rows that must show, and the third case returns to orig after
    // fit.
    struct {
        TOVPicture* picture;
        bool editable;
        int files;
    } cases[] = {{orig, false, 3}, {fit, true, 1}, {orig, false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        // Clicking a picture's image loads its own mode and count into the one shared page.
        ClickImage(c.picture);
        EXPECT_EQ(size->Edit(0)->isEnabled(), c.editable);
        EXPECT_EQ(size->Edit(1)->isEnabled(), c.editable);
        for (int n = 1; n <= 10; ++n)
            EXPECT_EQ(!Row(page, pFile1 - 1 + n)->isHidden(), n <= c.files) << n;
    }
}

// In Orig mode, choosing a file through the file row resizes the picture to fit that file.
TEST_F(DisplayPagesTest, ChoosingAPictureInOrigModeResizesThePicture) {
    QTemporaryDir dir;
    const QString file = WritePicture(dir, "bild.png", 300, 150);
    auto* picture = Show<TOVPicture>();
    TEEListing* page = Page(TElementRecord::Picture);
    Choose(Row(page, pMode), TOVPicture::Orig);
    // With no file yet, Orig leaves the picture at 200x200.
    EXPECT_EQ(picture->size(), QSize(200, 200)) << "no picture yet";
    // dialogs.files holds the path the file chooser returns when ChooseFile opens it.
    dialogs.files = {file.toStdString()};
    RowAs<TEEEBildDatei>(page, pFile1)->ChooseFile();
    EXPECT_EQ(picture->PicFile(1), file.toStdString());
    // The 300x150 file gives 312x162, the file's size plus 12 on each dimension.
    EXPECT_EQ(picture->size(), QSize(312, 162));
    ExpectSizeShown(picture, RowAs<TEEEIntPaar>(page, pSize));
}

} // namespace
