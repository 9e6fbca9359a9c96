#include "instruments/uInstrumentRecords.h"

#include "instruments/uOVBMPButton.h"
#include "instruments/uOVBMPSlider.h"
#include "instruments/uOVBMPSwitch.h"
#include "instruments/uOVButton.h"
#include "instruments/uOVClock.h"
#include "instruments/uOVElementBasis.h"
#include "instruments/uOVInOut.h"
#include "instruments/uOVNumericDisp.h"
#include "instruments/uOVNumericOut.h"
#include "instruments/uOVRemoteLabel.h"
#include "instruments/uOVStringSend.h"
#include "instruments/uOVSwitch.h"

void RegisterInstrumentRecords() {
    TOVElement::SetElementRecord(TElementRecord::NumericDisp, &TOVNumericDisp::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::RemoteLabel, &TOVRemoteLabel::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::StringSend, &TOVStringSend::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::Button, &TOVButton::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::Switch, &TOVSwitch::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::InOut, &TOVInOut::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::NumericOut, &TOVNumericOut::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::Clock, &TOVClock::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::BmpButton, &TOVBmpButton::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::BmpSwitch, &TOVBmpSwitch::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::BmpSlider, &TOVBmpSlider::DefineRecord);
}
