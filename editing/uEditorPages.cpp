/*
 * Fills the page table that TEEOVControls keeps, keyed by TElementRecord, with one editor page
 * object for each of 24 instrument kinds. A kind that is never passed to SetPage here gets no page
 * from this function. The page objects are function-local statics, so they are built the first
 * time the function runs and live until the program ends; the pointers stored in the table stay
 * valid for that whole time. Calling the function again builds nothing new and enters the same
 * objects once more.
 */
#include "editing/uEditorPages.h"

#include "editing/uEEOVAnalogDisp.h"
#include "editing/uEEOVBMPButton.h"
#include "editing/uEEOVBMPSlider.h"
#include "editing/uEEOVBMPSwitch.h"
#include "editing/uEEOVBarGraph.h"
#include "editing/uEEOVBeep.h"
#include "editing/uEEOVBlinkLED.h"
#include "editing/uEEOVButton.h"
#include "editing/uEEOVClock.h"
#include "editing/uEEOVConsole.h"
#include "editing/uEEOVFileRec.h"
#include "editing/uEEOVInOut.h"
#include "editing/uEEOVLED.h"
#include "editing/uEEOVLUT.h"
#include "editing/uEEOVMultiLED.h"
#include "editing/uEEOVNumericDisp.h"
#include "editing/uEEOVNumericOut.h"
#include "editing/uEEOVPicture.h"
#include "editing/uEEOVRemoteLabel.h"
#include "editing/uEEOVStringSend.h"
#include "editing/uEEOVSwitch.h"
#include "editing/uEEOVTimeChart.h"
#include "editing/uEEOVTrayIcon.h"
#include "editing/uEEOVXYChart.h"

// Each static is constructed when its declaration is first reached, and that always happens before
// the SetPage call that uses it. This is why timeChart and xyChart can be declared in the first
// group and entered in the second without harm.
void RegisterEditorPages() {
    static TEENumericDisp numericDisp;
    static TEERemoteLabel remoteLabel;
    static TEEButton button;
    static TEEInOut inOut;
    static TEEClock clock;
    static TEETimeChart timeChart;
    static TEEXYChart xyChart;
    TEEOVControls::SetPage(TElementRecord::NumericDisp, &numericDisp);
    TEEOVControls::SetPage(TElementRecord::RemoteLabel, &remoteLabel);
    TEEOVControls::SetPage(TElementRecord::Button, &button);
    TEEOVControls::SetPage(TElementRecord::InOut, &inOut);
    TEEOVControls::SetPage(TElementRecord::Clock, &clock);
    static TEEAnalogDisp analogDisp;
    static TEEBarGraph barGraph;
    static TEELED led;
    static TEEBlinkLED blinkLed;
    static TEEMultiLED multiLed;
    static TEEPicture picture;
    TEEOVControls::SetPage(TElementRecord::AnalogDisp, &analogDisp);
    TEEOVControls::SetPage(TElementRecord::Bargraph, &barGraph);
    TEEOVControls::SetPage(TElementRecord::LED, &led);
    TEEOVControls::SetPage(TElementRecord::BlinkLED, &blinkLed);
    TEEOVControls::SetPage(TElementRecord::MultiLED, &multiLed);
    TEEOVControls::SetPage(TElementRecord::Picture, &picture);
    TEEOVControls::SetPage(TElementRecord::TimeChart, &timeChart);
    TEEOVControls::SetPage(TElementRecord::XYChart, &xyChart);
    static TEEStringSend stringSend;
    static TEENumericOut numericOut;
    static TEESwitch switchBar;
    static TEEBMPButton bmpButton;
    static TEEBMPSwitch bmpSwitch;
    static TEEBMPSlider bmpSlider;
    static TEETrayIcon trayIcon;
    TEEOVControls::SetPage(TElementRecord::StringSend, &stringSend);
    TEEOVControls::SetPage(TElementRecord::NumericOut, &numericOut);
    // The Switch kind's page object is named switchBar, so it does not collide with the switch
    // keyword.
    TEEOVControls::SetPage(TElementRecord::Switch, &switchBar);
    TEEOVControls::SetPage(TElementRecord::BmpButton, &bmpButton);
    TEEOVControls::SetPage(TElementRecord::BmpSwitch, &bmpSwitch);
    TEEOVControls::SetPage(TElementRecord::BmpSlider, &bmpSlider);
    TEEOVControls::SetPage(TElementRecord::TrayIcon, &trayIcon);
    // These four kinds, like the others, keep the same page object for every element of their
    // kind, so a page's state is shared by every instrument it edits.
    static TEEFileRec fileRec;
    static TEEConsole console;
    static TEELUT lut;
    static TEEBeep beep;
    TEEOVControls::SetPage(TElementRecord::FileRec, &fileRec);
    TEEOVControls::SetPage(TElementRecord::Console, &console);
    TEEOVControls::SetPage(TElementRecord::LUT, &lut);
    TEEOVControls::SetPage(TElementRecord::Beep, &beep);
}
