/*
 * Checks, for each instrument kind, that Duplicate places a copy on the current sheet at (0, 0)
 * whose saved record equals the original's except for the position. It also checks that no factory
 * builds an element while no sheet is installed. The kinds table pairs a trace label with a
 * factory lambda, and both tests loop over it, so a kind added to the table is covered by both.
 * Some kinds add attached control elements to the sheet list after their copy, so the duplicate
 * test walks back from the end of the list to reach the copy itself.
 */
#include "tests/instruments/SheetFixture.h"

#include "instruments/uOVAnalogDisp.h"
#include "instruments/uOVBMPButton.h"
#include "instruments/uOVBMPSlider.h"
#include "instruments/uOVBMPSwitch.h"
#include "instruments/uOVBargraph.h"
#include "instruments/uOVBeep.h"
#include "instruments/uOVBlinkLED.h"
#include "instruments/uOVButton.h"
#include "instruments/uOVClock.h"
#include "instruments/uOVConsole.h"
#include "instruments/uOVFileRec.h"
#include "instruments/uOVInOut.h"
#include "instruments/uOVLED.h"
#include "instruments/uOVLUT.h"
#include "instruments/uOVMultiLED.h"
#include "instruments/uOVNumericDisp.h"
#include "instruments/uOVNumericOut.h"
#include "instruments/uOVPicture.h"
#include "instruments/uOVRemoteLabel.h"
#include "instruments/uOVStringSend.h"
#include "instruments/uOVSwitch.h"
#include "instruments/uOVTimeChart.h"
#include "instruments/uOVTrayIcon.h"
#include "instruments/uOVXYChart.h"

#include <regex>

namespace {

using insttest::SheetTest;

// tag labels the kind in the SCOPED_TRACE output. create returns a new element of that kind, or
// nullptr while no sheet is installed.
struct Kind {
    const char* tag;
    TOVElement* (*create)();
};

const Kind kinds[] = {
    {"OVNUMERICDISP", []() -> TOVElement* { return TOVNumericDisp::ElemCreate(); }},
    {"OVREMOTELABEL", []() -> TOVElement* { return TOVRemoteLabel::ElemCreate(); }},
    {"OVBUTTON", []() -> TOVElement* { return TOVButton::ElemCreate(); }},
    {"OVINOUT", []() -> TOVElement* { return TOVInOut::ElemCreate(); }},
    {"OVCLOCK", []() -> TOVElement* { return TOVClock::ElemCreate(); }},
    {"OVTIMECHART", []() -> TOVElement* { return TOVTimeChart::ElemCreate(); }},
    {"OVXYCHART", []() -> TOVElement* { return TOVXYChart::ElemCreate(); }},
    {"OVLUT", []() -> TOVElement* { return TOVLUT::ElemCreate(); }},
    {"OVFILEREC", []() -> TOVElement* { return TOVFileRec::ElemCreate(); }},
    {"OVCONSOLE", []() -> TOVElement* { return TOVConsole::ElemCreate(); }},
    {"OVBEEP", []() -> TOVElement* { return TOVBeep::ElemCreate(); }},
    {"OVSTRINGSEND", []() -> TOVElement* { return TOVStringSend::ElemCreate(); }},
    {"OVNUMERICOUT", []() -> TOVElement* { return TOVNumericOut::ElemCreate(); }},
    {"OVSWITCH", []() -> TOVElement* { return TOVSwitch::ElemCreate(); }},
    {"OVBMPBUTTON", []() -> TOVElement* { return TOVBmpButton::ElemCreate(); }},
    {"OVBmpSwitch", []() -> TOVElement* { return TOVBmpSwitch::ElemCreate(); }},
    {"OVBmpSlider", []() -> TOVElement* { return TOVBmpSlider::ElemCreate(); }},
    {"OVTrayIcon", []() -> TOVElement* { return TOVTrayIcon::ElemCreate(); }},
    {"OVANALOGDISP", []() -> TOVElement* { return TOVAnalogDisp::ElemCreate(); }},
    {"OVBarGraph", []() -> TOVElement* { return TOVBargraph::ElemCreate(); }},
    {"OVLED", []() -> TOVElement* { return TOVLED::ElemCreate(); }},
    {"OVBLINKLED", []() -> TOVElement* { return TOVBlinkLED::ElemCreate(); }},
    {"OVMultiLED", []() -> TOVElement* { return TOVMultiLED::ElemCreate(); }},
    {"OVPICTURE", []() -> TOVElement* { return TOVPicture::ElemCreate(); }},
};

// A pasted copy lies on the current sheet at (0, 0) and carries every other saved value.
TEST_F(SheetTest, DuplicateCopiesEverySavedValue) {
    // Collects the messages raised during the loop for as long as it lives, so the pasted lookup
    // table's warning about its taken name is caught here.
    insttest::RecordingMessages messages; // a pasted lookup table warns of its taken name
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.tag);
        TOVElement* e = kind.create();
        ASSERT_NE(e, nullptr);
        // Name, source, disabled flag and position are set away from their defaults, so that each
        // one has to be carried by the copy to match.
        e->SetName("Kopie");
        e->SetSource("#4");
        e->SetDisabled(true);
        e->move(30, 40);
        e->Duplicate();
        TOVElement* copy = sheets.list.back();
        // Attached elements that follow the copy are skipped by stepping back one list entry at a
        // time until an element that is not attached is found.
        while (copy->Attached)
            copy = *std::prev(std::find(sheets.list.begin(), sheets.list.end(), copy));
        ASSERT_NE(copy, e);
        EXPECT_EQ(copy->parentWidget(), sheet.get());
        EXPECT_TRUE(copy->isVisible());
        EXPECT_EQ(copy->pos(), QPoint(0, 0));
        // Position is the only value allowed to differ, so the original's "position x=30 y=40" is
        // rewritten to the copy's (0, 0) before the two saves are compared.
        const std::string original = Save({e});
        EXPECT_EQ(Save({copy}),
                  std::regex_replace(original, std::regex("position x=30 y=40"), "position x=0 y=0"));
    }
}

TEST_F(SheetTest, NothingIsCreatedWithoutASheet) {
    // Without a current sheet widget, every factory must return nullptr and the sheet list must
    // stay empty.
    sheets.widget = nullptr;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.tag);
        EXPECT_EQ(kind.create(), nullptr);
    }
    EXPECT_TRUE(sheets.list.empty());
}

} // namespace
