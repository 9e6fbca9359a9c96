#include "editing/uEditorPages.h"

#include "editing/uEEOVButton.h"
#include "editing/uEEOVClock.h"
#include "editing/uEEOVInOut.h"
#include "editing/uEEOVNumericDisp.h"
#include "editing/uEEOVRemoteLabel.h"

void RegisterEditorPages() {
    static TEENumericDisp numericDisp;
    static TEERemoteLabel remoteLabel;
    static TEEButton button;
    static TEEInOut inOut;
    static TEEClock clock;
    TEEOVControls::SetPage(TElementRecord::NumericDisp, &numericDisp);
    TEEOVControls::SetPage(TElementRecord::RemoteLabel, &remoteLabel);
    TEEOVControls::SetPage(TElementRecord::Button, &button);
    TEEOVControls::SetPage(TElementRecord::InOut, &inOut);
    TEEOVControls::SetPage(TElementRecord::Clock, &clock);
}
