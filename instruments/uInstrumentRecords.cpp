/*
 * Pairs each instrument kind named in TElementRecord with the address of its class's static
 * DefineRecord and hands the pair to TOVElement::SetElementRecord. The functions are passed here,
 * not called, so declaring the sections is left to whatever later reads these records.
 */
#include "instruments/uInstrumentRecords.h"

#include "instruments/uOVBMPButton.h"
#include "instruments/uOVBMPSlider.h"
#include "instruments/uOVBMPSwitch.h"
#include "instruments/uOVBeep.h"
#include "instruments/uOVButton.h"
#include "instruments/uOVClock.h"
#include "instruments/uOVConsole.h"
#include "instruments/uOVElementBasis.h"
#include "instruments/uOVFileRec.h"
#include "instruments/uOVInOut.h"
#include "instruments/uOVLUT.h"
#include "instruments/uOVNumericDisp.h"
#include "instruments/uOVNumericOut.h"
#include "instruments/uOVRemoteLabel.h"
#include "instruments/uOVStringSend.h"
#include "instruments/uOVSwitch.h"
#include "instruments/uOVTrayIcon.h"

// Sixteen kinds are set, one call each, all in the same shape: the record slot, then the class
// whose DefineRecord declares that kind's section.
void RegisterInstrumentRecords() {
    TOVElement::SetElementRecord(TElementRecord::NumericDisp, &TOVNumericDisp::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::RemoteLabel, &TOVRemoteLabel::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::StringSend, &TOVStringSend::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::Button, &TOVButton::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::FileRec, &TOVFileRec::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::Switch, &TOVSwitch::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::InOut, &TOVInOut::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::NumericOut, &TOVNumericOut::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::Clock, &TOVClock::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::Beep, &TOVBeep::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::LUT, &TOVLUT::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::Console, &TOVConsole::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::BmpButton, &TOVBmpButton::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::BmpSwitch, &TOVBmpSwitch::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::BmpSlider, &TOVBmpSlider::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::TrayIcon, &TOVTrayIcon::DefineRecord);
}
