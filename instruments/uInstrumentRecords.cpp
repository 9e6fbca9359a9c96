#include "instruments/uInstrumentRecords.h"

#include "instruments/uOVButton.h"
#include "instruments/uOVClock.h"
#include "instruments/uOVElementBasis.h"
#include "instruments/uOVInOut.h"
#include "instruments/uOVNumericDisp.h"
#include "instruments/uOVRemoteLabel.h"
#include "instruments/uOVTimeChart.h"
#include "instruments/uOVXYChart.h"

void RegisterInstrumentRecords() {
    TOVElement::SetElementRecord(TElementRecord::NumericDisp, &TOVNumericDisp::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::TimeChart, &TOVTimeChart::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::XYChart, &TOVXYChart::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::RemoteLabel, &TOVRemoteLabel::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::Button, &TOVButton::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::InOut, &TOVInOut::DefineRecord);
    TOVElement::SetElementRecord(TElementRecord::Clock, &TOVClock::DefineRecord);
}
