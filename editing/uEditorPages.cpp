#include "editing/uEditorPages.h"

#include "editing/uEEOVButton.h"
#include "editing/uEEOVClock.h"
#include "editing/uEEOVInOut.h"
#include "editing/uEEOVNumericDisp.h"
#include "editing/uEEOVRemoteLabel.h"
#include "editing/uEEOVTimeChart.h"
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
}
