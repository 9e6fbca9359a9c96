#include "editing/uEditorPages.h"

#include "editing/uEEOVBMPButton.h"
#include "editing/uEEOVBMPSlider.h"
#include "editing/uEEOVBMPSwitch.h"
#include "editing/uEEOVButton.h"
#include "editing/uEEOVClock.h"
#include "editing/uEEOVInOut.h"
#include "editing/uEEOVNumericDisp.h"
#include "editing/uEEOVNumericOut.h"
#include "editing/uEEOVRemoteLabel.h"
#include "editing/uEEOVStringSend.h"
#include "editing/uEEOVSwitch.h"
#include "editing/uEEOVTimeChart.h"
#include "editing/uEEOVTrayIcon.h"
#include "editing/uEEOVXYChart.h"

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
    TEEOVControls::SetPage(TElementRecord::Switch, &switchBar);
    TEEOVControls::SetPage(TElementRecord::BmpButton, &bmpButton);
    TEEOVControls::SetPage(TElementRecord::BmpSwitch, &bmpSwitch);
    TEEOVControls::SetPage(TElementRecord::BmpSlider, &bmpSlider);
    TEEOVControls::SetPage(TElementRecord::TrayIcon, &trayIcon);
}
