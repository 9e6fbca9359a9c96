#pragma once

// Hands the section declaration of every instrument kind built so far to
// TOVElement::SetElementRecord. Start-up calls it once, before TOVElement::RegisterElementRecords.
void RegisterInstrumentRecords();
