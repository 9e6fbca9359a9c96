/*
 * Connects each instrument menu item to the routine that makes an instrument of its kind. A
 * constant table pairs a QAction's object name with a plain function pointer, and each pointer is
 * an instance of the Create template that calls the kind's static ElemCreate.
 * ConnectCreateCommands walks the table in order, finds each action among the form's descendants
 * by that name, enables it and connects its triggered signal to the stored function. The menus
 * must therefore exist, with matching item names, before it runs.
 */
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
#include "workspace/uMain.h"

#include <QAction>

// The create commands of the instrument menus: each makes a new instrument of its kind on the
// current sheet. Items of kinds that are not built stay disabled.

namespace {

// One table row: Item is the object name the action is searched under, and Create takes no
// arguments and returns nothing, so one row type fits every kind.
struct TCreateCommand {
    const char* Item;
    void (*Create)();
};

// Wraps a kind's static ElemCreate in an ordinary function, so that its address can be stored in a
// constexpr table.
template <class Kind> void Create() {
    Kind::ElemCreate();
}

constexpr TCreateCommand CreateCommands[] = {
    {"MenuItem_OVNumeric", &Create<TOVNumericDisp>},
    {"MenuItem_OVTimeChart", &Create<TOVTimeChart>},
    {"MenuItem_OVXYChart", &Create<TOVXYChart>},
    {"MenuItem_OVNumericOut", &Create<TOVNumericOut>},
    {"MenuItem_OVAnalog", &Create<TOVAnalogDisp>},
    {"MenuItem_OVBarGraph", &Create<TOVBargraph>},
    {"MenuItem_OVRemoteLabel", &Create<TOVRemoteLabel>},
    {"MenuItem_OVStringSend", &Create<TOVStringSend>},
    {"MenuItem_OVConsole", &Create<TOVConsole>},
    {"MenuItem_OVButton", &Create<TOVButton>},
    {"MenuItem_OVSwitch", &Create<TOVSwitch>},
    {"MenuItem_OVLED", &Create<TOVLED>},
    {"MenuItem_OVBlinkLED", &Create<TOVBlinkLED>},
    {"MenuItem_OVMultiLED", &Create<TOVMultiLED>},
    {"MenuItem_OVPicture", &Create<TOVPicture>},
    {"MenuItem_OVBeep", &Create<TOVBeep>},
    {"MenuItem_OVInOut", &Create<TOVInOut>},
    {"MenuItem_OVFileRec", &Create<TOVFileRec>},
    {"MenuItem_OVClock", &Create<TOVClock>},
    {"MenuItem_OVLUT", &Create<TOVLUT>},
    {"MenuItem_OVBmpButton", &Create<TOVBmpButton>},
    {"MenuItem_OVBmpSwitch", &Create<TOVBmpSwitch>},
    {"MenuItem_OVBmpSlider", &Create<TOVBmpSlider>},
    {"MenuItem_OVTRAYICON", &Create<TOVTrayIcon>},
};

} // namespace

void TMainForm::ConnectCreateCommands() {
    for (const TCreateCommand& command : CreateCommands) {
        auto* item = findChild<QAction*>(command.Item);
        // A name with no matching action is skipped, and such an item keeps the disabled state it
        // was made with.
        if (!item) continue;
        item->setEnabled(true);
        // Only the function pointer is captured. Qt keeps every connection made, so running this
        // method twice would make one click create two instruments.
        connect(item, &QAction::triggered, this, [create = command.Create] { create(); });
    }
}
