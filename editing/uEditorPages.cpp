#include "editing/uEditorPages.h"

#include "editing/uEEOVBeep.h"
#include "editing/uEEOVButton.h"
#include "editing/uEEOVClock.h"
#include "editing/uEEOVConsole.h"
#include "editing/uEEOVFileRec.h"
#include "editing/uEEOVInOut.h"
#include "editing/uEEOVLUT.h"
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
    static TEEFileRec fileRec;
    static TEEConsole console;
    static TEELUT lut;
    static TEEBeep beep;
    TEEOVControls::SetPage(TElementRecord::FileRec, &fileRec);
    TEEOVControls::SetPage(TElementRecord::Console, &console);
    TEEOVControls::SetPage(TElementRecord::LUT, &lut);
    TEEOVControls::SetPage(TElementRecord::Beep, &beep);
}
