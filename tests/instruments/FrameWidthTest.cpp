/*
 * Puts every instrument kind of the kinds table through extreme frame widths. Negative widths must
 * lay out exactly as width 0 and still draw the value a frame or user action gives. Huge widths
 * must keep the instrument within MaxCoordinate and fill the visible corner with the frame colour
 * alone.
 */
#include "tests/instruments/SheetFixture.h"

#include "instruments/uOVBMPButton.h"
#include "instruments/uOVBMPSlider.h"
#include "instruments/uOVBMPSwitch.h"
#include "instruments/uOVButton.h"
#include "instruments/uOVConsole.h"
#include "instruments/uOVNumericDisp.h"
#include "instruments/uOVNumericOut.h"
#include "instruments/uOVPicture.h"
#include "instruments/uOVRemoteLabel.h"
#include "instruments/uOVStringSend.h"
#include "instruments/uOVSwitch.h"
#include "instruments/uOVTimeChart.h"
#include "instruments/uOVXYChart.h"

#include <QLineEdit>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace {

using insttest::SheetTest;

// An instrument kind: how to make one, and the frame or the user's action that gives it a value
// to show (neither: its face is all it shows).
struct Kind {
    const char* name;
    // The factory returns a new instrument; the caller owns it and deletes it.
    std::function<TOVElement*()> make;
    // The frame parsed to give the instrument a value, or null when its value comes from act or it
    // shows only its face.
    const char* frame;
    // Acts as the user would on the instrument, such as typing into its edit field.
    std::function<void(TOVElement&)> act;
};

// Creates a reading instrument already given its source, so it receives the frame of its kind.
template <class T> TOVElement* Reading(const char* source) {
    T* e = T::ElemCreate();
    e->SetSource(source);
    return e;
}

const Kind kinds[] = {
    {"numeric display", [] { return Reading<TOVNumericDisp>("#1"); }, "#1F12345;", nullptr},
    {"remote label", [] { return Reading<TOVRemoteLabel>("#2"); }, "#2SEins;", nullptr},
    {"console", [] { return Reading<TOVConsole>("#3"); }, "#3F777;", nullptr},
    {"numeric entry", [] { return TOVNumericOut::ElemCreate(); }, nullptr,
     [](TOVElement& e) { static_cast<TOVNumericOut&>(e).Edit().setText("12345"); }},
    {"text sender", [] { return TOVStringSend::ElemCreate(); }, nullptr,
     [](TOVElement& e) { static_cast<TOVStringSend&>(e).Edit().setText("Hallo"); }},
    {"switch bar", [] { return TOVSwitch::ElemCreate(); }, nullptr,
     [](TOVElement& e) { static_cast<TOVSwitch&>(e).ControlValue(1); }},
    {"push button", [] { return TOVButton::ElemCreate(); }, nullptr, nullptr},
    {"bitmap button", [] { return TOVBmpButton::ElemCreate(); }, nullptr, nullptr},
    {"bitmap switch", [] { return TOVBmpSwitch::ElemCreate(); }, nullptr, nullptr},
    {"bitmap slider", [] { return TOVBmpSlider::ElemCreate(); }, nullptr, nullptr},
    {"picture", [] { return TOVPicture::ElemCreate(); }, nullptr, nullptr},
    {"time chart", [] { return TOVTimeChart::ElemCreate(); }, nullptr, nullptr},
    {"XY chart", [] { return TOVXYChart::ElemCreate(); }, nullptr, nullptr},
};

// The frame is drawn in this colour, and the frame-only check compares every grabbed pixel against
// it.
constexpr TColor FrameColor = 0x00FF00FF;

class FrameWidthTest : public SheetTest {
protected:
    // A frame is parsed and then drawn by RefreshAll; an action is applied directly to the
    // instrument.
    void Show(const Kind& kind, TOVElement& e) {
        if (kind.frame) {
            Parse(kind.frame);
            TOVElement::RefreshAll();
        }
        if (kind.act) kind.act(e);
    }
};

// A frame width from a file may be anything. Below 0 an instrument lays out as with no frame
// and shows the value that arrives; a width that leaves no room inside shows the frame alone.
// Nothing on the way may overflow (the undefined-behaviour sanitizer build checks that).
TEST_F(FrameWidthTest, InstrumentsLayOutWithAnyFrameWidth) {
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    for (const Kind& kind : kinds) {
        // The lowest int32 and -1 are both below 0.
        for (const std::int32_t width : {lowest, -1}) {
            SCOPED_TRACE(std::string(kind.name) + ", frame width " + std::to_string(width));
            // unique_ptr deletes each instrument at the end of its round, so only one instrument
            // is on the sheet at a time.
            const std::unique_ptr<TOVElement> e(kind.make());
            e->SetFrameColor(FrameColor);
            CompileAndInit();
            e->SetFrameWidth(width);
            // The image is grabbed after the width is set, so any difference afterwards comes from
            // the value.
            const QImage before = e->grab().toImage();
            if (kind.frame || kind.act) {
                Show(kind, *e);
                EXPECT_NE(e->grab().toImage(), before) << "the value is drawn";
            }
            const QImage shown = e->grab().toImage();
            // Setting 0 must not change the picture: a negative width already laid out with no
            // frame.
            e->SetFrameWidth(0);
            EXPECT_EQ(e->grab().toImage(), shown) << "laid out as with no frame";
        }
        // The highest int32, 1.5 billion and 100 000 all leave no room inside the frame.
        for (const std::int32_t width : {highest, 1'500'000'000, 100'000}) {
            SCOPED_TRACE(std::string(kind.name) + ", frame width " + std::to_string(width));
            const std::unique_ptr<TOVElement> e(kind.make());
            e->SetFrameColor(FrameColor);
            CompileAndInit();
            e->SetFrameWidth(width);
            Show(kind, *e);
            // The instrument's size stays within MaxCoordinate however wide the frame is.
            EXPECT_LE(std::max(e->width(), e->height()), TOVElement::MaxCoordinate);
            // At most 300 by 300 pixels are grabbed, so the image stays small even for a clamped,
            // very large instrument.
            const QImage seen =
                e->grab(QRect(0, 0, std::min(e->width(), 300), std::min(e->height(), 300))).toImage();
            // A null image counts as a failure, not as frame only; the scan stops at the first
            // pixel of another colour.
            bool frameOnly = !seen.isNull();
            for (int y = 0; y < seen.height() && frameOnly; ++y)
                for (int x = 0; x < seen.width() && frameOnly; ++x)
                    frameOnly = FromQColor(seen.pixelColor(x, y)) == FrameColor;
            EXPECT_TRUE(frameOnly) << "the frame fills the instrument";
        }
    }
}

} // namespace
