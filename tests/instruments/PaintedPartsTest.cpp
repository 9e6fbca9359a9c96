#include "tests/instruments/SheetFixture.h"

#include "instruments/uOVAnalogDisp.h"
#include "instruments/uOVBargraph.h"
#include "instruments/uOVButton.h"
#include "instruments/uOVMultiLED.h"
#include "instruments/uOVNumericOut.h"
#include "instruments/uOVSwitch.h"
#include "instruments/uPushButton.h"
#include "instruments/uSendButton.h"
#include "instruments/uSwitch.h"
#include "tests/support/MemoryUse.h"

#include <QLineEdit>
#include <functional>

namespace {

using insttest::SheetTest;

// The parts of instruments that draw faces of their own size, each set up so that every part of
// its drawing shows: glow beside lit and dark steps, needle and slider, lit and dark LEDs,
// captions; and the push buttons and entry fields, which the style draws.
struct TPainted {
    const char* name;
    std::function<QWidget*()> make;
};

const TPainted Painted[] = {
    {"bar graph, upright",
     [] {
         TOVBargraph* e = TOVBargraph::ElemCreate();
         e->SetStepQty(7);
         e->SetStepClearance(3);
         e->SetEffectB(true);
         e->SetValue(60);
         e->UpdateDisplay();
         return &e->Painter();
     }},
    {"bar graph, lying",
     [] {
         TOVBargraph* e = TOVBargraph::ElemCreate();
         e->SetOrientation(orHorz);
         e->SetStepQty(5);
         e->SetStepClearance(4);
         e->SetValue(40);
         e->UpdateDisplay();
         return &e->Painter();
     }},
    {"analog gauge, lying",
     [] {
         TOVAnalogDisp* e = TOVAnalogDisp::ElemCreate();
         e->SetMode(imInOut);
         e->Painter().SetNeedlePos(0.4);
         e->Painter().SetSliderPos(0.7);
         return &e->Painter();
     }},
    {"analog gauge, upright",
     [] {
         TOVAnalogDisp* e = TOVAnalogDisp::ElemCreate();
         e->SetOrientation(orVert);
         e->SetMode(imInOut);
         e->Painter().SetNeedlePos(0.55);
         e->Painter().SetSliderPos(0.2);
         return &e->Painter();
     }},
    {"LED row",
     [] {
         TOVMultiLED* e = TOVMultiLED::ElemCreate();
         e->Bar().SetBits(0b10110101);
         return &e->Bar();
     }},
    {"switch",
     [] {
         TOVSwitch* e = TOVSwitch::ElemCreate();
         e->Switch(0).SetCaption("Pumpe");
         return &e->Switch(0);
     }},
    {"push button",
     [] {
         TOVButton* e = TOVButton::ElemCreate();
         e->Button().setText("Start");
         return &e->Button();
     }},
    {"send button",
     [] {
         TOVNumericOut* e = TOVNumericOut::ElemCreate();
         return static_cast<QWidget*>(&e->SendButton());
     }},
    {"entry field",
     [] {
         TOVNumericOut* e = TOVNumericOut::ElemCreate();
         return static_cast<QWidget*>(&e->Edit());
     }},
};

// A paint of any part shows that part as a paint of the whole does, though only the part keeps
// pixels: where the drawing reads back what it drew (the glow, the needle's middle line), it
// reads the same.
TEST_F(SheetTest, PartsArePaintedAsTheWhole) {
    for (const TPainted& kind : Painted) {
        SCOPED_TRACE(kind.name);
        QWidget* painter = kind.make();
        painter->resize(300, 220);
        const int w = painter->width();
        const int h = painter->height();
        const QImage whole = painter->grab().toImage();
        const QRect parts[] = {{0, 0, w, 7},      {0, 100, w, 33},          {w / 2 - 20, 0, 41, h},
                               {3, 3, 50, h - 6}, {w - 30, h / 2, 30, 110}, {0, 0, 1, 1}};
        for (const QRect& part : parts)
            EXPECT_EQ(painter->grab(part).toImage(), whole.copy(part))
                << part.x() << "," << part.y() << " " << part.width() << "x" << part.height();
    }
}

// However large an instrument is, painting a part of it takes memory for the part, and keeps
// nothing.
TEST_F(SheetTest, PaintingAPartOfALargeInstrumentTakesMemoryForThePartOnly) {
    for (const TPainted& kind : Painted) {
        SCOPED_TRACE(kind.name);
        QWidget* painter = kind.make();
        painter->resize(4000, 4000); // 64 MB a picture
        const std::int64_t kept = testsupport::HeapBytes();
        const testsupport::PeakResident peak;
        const QImage part = painter->grab(QRect(1800, 1800, 400, 300)).toImage();
        EXPECT_LT(peak.Growth(), std::int64_t(16) << 20);
        EXPECT_LT(testsupport::HeapBytes() - kept, std::int64_t(4) << 20);
        EXPECT_EQ(part.size(), QSize(400, 300));
    }
}

// The instruments' push buttons look as the style draws any push button, at rest and pressed;
// a large one but for the shades of its gradient, which are stretched from a smaller bevel.
TEST_F(SheetTest, PushButtonsLookAsTheStyleDrawsThem) {
    QWidget window;
    TPushButton ours(&window);
    QPushButton plain(&window);
    const auto near = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return false;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                    std::abs(qBlue(p) - qBlue(q)) > 2)
                    return false;
            }
        return true;
    };
    for (const QSize size : {QSize(120, 40), QSize(900, 600)}) {
        SCOPED_TRACE(size.width());
        for (QPushButton* button : {static_cast<QPushButton*>(&ours), &plain}) {
            button->setText("Los");
            button->resize(size);
            button->setDown(false);
        }
        const bool large = size.width() > TPushButton::MaxBevelSide;
        const QImage atRest = ours.grab().toImage();
        EXPECT_TRUE(large ? near(atRest, plain.grab().toImage()) : atRest == plain.grab().toImage());
        ours.setDown(true);
        plain.setDown(true);
        const QImage pressed = ours.grab().toImage();
        EXPECT_TRUE(large ? near(pressed, plain.grab().toImage()) : pressed == plain.grab().toImage());
        EXPECT_NE(pressed, atRest);
    }
}

} // namespace
