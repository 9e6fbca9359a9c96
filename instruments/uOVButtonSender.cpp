/*
 * Turns the control's events into sends according to the mode, and keeps the section keys
 * "freeText" and "freeNumber" in step with it. SelectModeKeys lets only the key that belongs to
 * the current mode be written, and GetMode runs it before returning, so reading the mode also sets
 * those flags. Each setter reports itself through ElementChanged, and the show flags also rebuild
 * the title.
 */
#include "instruments/uOVButtonSender.h"

#include <algorithm>

void TOVButtonSender::ButtonClick() {
    switch (mode) {
    case Standard:
        SendValue(1);
        break;
    case FreeText:
        SendText(freeText);
        break;
    case FreeNumber:
        SendValue(freeNumber);
        break;
    default:
        break;
    }
}

void TOVButtonSender::ButtonMouseDown() {
    if (mode == DoubleNotify) SendValue(1);
}

void TOVButtonSender::ButtonMouseUp() {
    if (mode == DoubleNotify) SendValue(0);
}

void TOVButtonSender::SetShowDenom(bool on) {
    showDenom = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVButtonSender::SetShowSource(bool on) {
    showSource = on;
    UpdateTitle();
    ElementChanged(this);
}

std::int32_t TOVButtonSender::GetMode() const {
    SelectModeKeys();
    return mode;
}

void TOVButtonSender::SetMode(std::int32_t m) {
    // Out-of-range modes are pulled to the nearest one: 7 becomes FreeNumber (3) and -2 becomes
    // Standard (0).
    mode = std::clamp(m, std::int32_t(Standard), std::int32_t(FreeNumber));
    SelectModeKeys();
    ElementChanged(this);
}

void TOVButtonSender::SelectModeKeys() const {
    // A section that has no free key gives null here, and that key is skipped.
    if (TFLEintrag* key = FreeTextKey()) key->Write = mode == FreeText;
    if (TFLEintrag* key = FreeNumberKey()) key->Write = mode == FreeNumber;
}

void TOVButtonSender::SetFreeText(const std::string& s) {
    freeText = s;
    ElementChanged(this);
}

void TOVButtonSender::SetFreeNumber(double x) {
    freeNumber = x;
    ElementChanged(this);
}

void TOVButtonSender::DeclareSendKeys(TFLEintrag*& textKey, TFLEintrag*& numberKey) {
    // The four names follow TMode's values 0..3 in order.
    TFLEEnum::Create("mode", &TOVButtonSender::GetMode, &TOVButtonSender::SetMode,
                     {"standard", "doubleNotify", "freeText", "freeNumber"});
    textKey = &TFLEString::Create("freeText", &TOVButtonSender::GetFreeText, &TOVButtonSender::SetFreeText);
    numberKey =
        &TFLEReal::Create("freeNumber", &TOVButtonSender::GetFreeNumber, &TOVButtonSender::SetFreeNumber);
}
