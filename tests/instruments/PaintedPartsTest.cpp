#include "tests/instruments/SheetFixture.h"

#include "instruments/uOVAnalogDisp.h"
#include "instruments/uOVBargraph.h"
#include "instruments/uOVMultiLED.h"
#include "instruments/uOVSwitch.h"
#include "instruments/uSwitch.h"
#include "tests/support/HeapBytes.h"

#include <functional>

namespace {

using insttest::SheetTest;

// The instruments that draw their faces pixel by pixel, each set up so that every part of its
// drawing shows: glow beside lit and dark steps, needle and slider, lit and dark LEDs, a caption.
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

// However large an instrument is, a paint keeps nothing of its size.
TEST_F(SheetTest, LargeInstrumentsKeepNoPictureOfTheirSize) {
    for (const TPainted& kind : Painted) {
        SCOPED_TRACE(kind.name);
        QWidget* painter = kind.make();
        painter->resize(4000, 4000); // 64 MB a picture
        const std::int64_t before = testsupport::HeapBytes();
        const QImage part = painter->grab(QRect(1800, 1800, 400, 300)).toImage();
        EXPECT_LT(testsupport::HeapBytes() - before, std::int64_t(8) << 20);
        EXPECT_EQ(part.size(), QSize(400, 300));
    }
}

} // namespace
