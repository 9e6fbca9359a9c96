/*
 * Checks the remote label instrument on the sheet fixture. An element gets a source channel and is
 * compiled; text frames are parsed, and a refresh of all elements moves the channel's last text
 * into the painted caption. Drawing tests grab the widget and scan the pixels for ink with two
 * helpers built on InkIn. The save test compares the written section with the expected lines,
 * reloads it and saves the copy again.
 */
#include "tests/instruments/SheetFixture.h"

#include "instruments/uOVRemoteLabel.h"
#include "instruments/uPaintedLabel.h"

namespace {

using insttest::InkIn;
using insttest::Lines;
using insttest::SheetTest;

// The columns [first, last] that hold ink in the rows of the area, or (-1, -1).
std::pair<int, int> InkColumns(const QImage& image, const QRect& area, TColor background) {
    // Both stay -1 when no column holds ink, so callers assert first >= 0 before they use the
    // span.
    int first = -1;
    int last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        if (InkIn(image, QRect(x, area.top(), 1, area.height()), background)) {
            if (first < 0) first = x;
            last = x;
        }
    return {first, last};
}

// The number of separate bands of rows that hold ink: the lines of text drawn.
int InkLines(const QImage& image, const QRect& area, TColor background) {
    int lines = 0;
    bool inLine = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const bool ink = InkIn(image, QRect(area.left(), y, area.width(), 1), background);
        // A band is counted when an inked row follows a blank one, so rows ink, ink, blank, ink
        // give 2.
        if (ink && !inLine) ++lines;
        inLine = ink;
    }
    return lines;
}

TEST_F(SheetTest, RemoteLabelShowsTheLastTextOfItsChannel) {
    TOVRemoteLabel* e = TOVRemoteLabel::ElemCreate();
    EXPECT_EQ(e->Label().Caption(), "leer");
    e->SetSource("#5");
    CompileAndInit();
    Parse("#5SEins;");
    Parse("#5SZwei Drei;");
    // Parsing alone leaves the caption unchanged; only the refresh takes over the last text.
    EXPECT_EQ(e->Label().Caption(), "leer");
    TOVElement::RefreshAll();
    EXPECT_EQ(e->Label().Caption(), "Zwei Drei");
    // A numeric frame on the same channel leaves the caption at the last text.
    Parse("#5F17;");
    TOVElement::RefreshAll();
    EXPECT_EQ(e->Label().Caption(), "Zwei Drei");

    // The start text shows at once but is not the value; a reset makes it the value.
    e->SetInitText("Start");
    EXPECT_EQ(e->Label().Caption(), "Start");
    EXPECT_EQ(e->GetStringValue(), "Zwei Drei");
    e->ResetValue();
    EXPECT_EQ(e->Label().Caption(), "Start");
    EXPECT_EQ(e->GetStringValue(), "Start");
}

// Text from the wire is drawn as it is: markup is not interpreted.
TEST_F(SheetTest, RemoteLabelDrawsMarkupAsPlainText) {
    TOVRemoteLabel* e = TOVRemoteLabel::ElemCreate();
    e->SetSource("#5");
    e->SetWidth(300);
    CompileAndInit();
    // A width of 300 less the default frame of 6 on each side gives 288; a height of 40 less 12
    // gives 28.
    const QRect inner(6, 6, 288, 28);
    Parse("#5SBold;");
    TOVElement::RefreshAll();
    const auto plain = InkColumns(e->grab().toImage(), inner, clWhite);
    Parse("#5S<b>Bold</b>;");
    TOVElement::RefreshAll();
    const auto marked = InkColumns(e->grab().toImage(), inner, clWhite);
    ASSERT_GE(plain.first, 0);
    ASSERT_GE(marked.first, 0);
    // Drawn literally, "<b>Bold</b>" has 11 characters against 4, so its ink must span more than
    // twice the plain width.
    EXPECT_GT(marked.second - marked.first, 2 * (plain.second - plain.first));
}

// A long text wraps onto several centred lines inside the frame, a long word included; the
// frame stays clear of text.
TEST_F(SheetTest, RemoteLabelWrapsLongTextsInsideTheFrame) {
    TOVRemoteLabel* e = TOVRemoteLabel::ElemCreate();
    e->SetSource("#5");
    e->SetHeight(120);
    e->SetFrameColor(clBlack);
    CompileAndInit();
    // The default width of 200 and a height of 120, less the frame of 6 on each side, give 188 by
    // 108.
    const QRect inner(6, 6, 188, 108);
    for (const char* frame : {"#5SA rather long text that cannot fit on one line of this label;",
                              "#5SAVeryLongWordWithoutAnyBlankThatIsWiderThanTheLabel;"}) {
        SCOPED_TRACE(frame);
        Parse(frame);
        TOVElement::RefreshAll();
        const QImage image = e->grab().toImage();
        EXPECT_GE(InkLines(image, inner, clWhite), 2);
        const auto columns = InkColumns(image, inner, clWhite);
        EXPECT_GE(columns.first, 6);
        EXPECT_LE(columns.second, 193);
        // The first and last 10 rows of the inner area must stay blank.
        EXPECT_FALSE(InkIn(image, QRect(6, 6, 188, 10), clWhite));
        EXPECT_FALSE(InkIn(image, QRect(6, 104, 188, 10), clWhite));
        // Columns 5 and 194 lie in the frame (0 to 5 and 194 to 199), which must show the black
        // frame colour.
        EXPECT_EQ(insttest::PixelAt(*e, 5, 60), clBlack);
        EXPECT_EQ(insttest::PixelAt(*e, 194, 60), clBlack);
    }
}

TEST_F(SheetTest, RemoteLabelSavesItsDefaultsAndRoundTrips) {
    TOVRemoteLabel* e = TOVRemoteLabel::ElemCreate();
    EXPECT_EQ(Save({e}),
              Lines({"OVREMOTELABEL", "disabled false", "denom \"\"", "source \"\"", "position x=0 y=0",
                     "size x=200 y=40", "initVal \"leer\"", "font name=\"default\" size=12 color=$20000000",
                     "bckGndColor $00FFFFFF", "frameColor $00C0C0C0", "framewidth 6"}));
    e->SetName("Status");
    e->SetSource("#7");
    e->SetLeft(12);
    e->SetWidth(220);
    // The leading and trailing blanks must survive saving and loading.
    e->SetInitText("  warte  ");
    e->SetFont({"DejaVu Sans", 10, clBlue, false, true, false, false});
    e->SetBckGndColor(clAqua);
    e->SetFrameColor(clRed);
    e->SetFrameWidth(2);
    const std::string saved = Save({e});
    delete e;

    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    auto* copy = dynamic_cast<TOVRemoteLabel*>(loaded[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Label().Caption(), "  warte  ");
    // A frame width of 2 on a control of 220 by 40 leaves the label 216 by 36 at (2, 2).
    EXPECT_EQ(copy->Label().geometry(), QRect(2, 2, 216, 36));
    // Saving the copy must reproduce the saved text exactly.
    EXPECT_EQ(Save({copy}), saved);
}

} // namespace
