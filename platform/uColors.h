#pragma once

#include <QColor>
#include <cstdint>

class QWidget;

// Colours are kept as the number the project files store: 0x00BBGGRR, blue in the high byte.
// Numbers with the top bit set name a system colour and follow the palette.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor SysColorBase = 0x80000000;
constexpr TColor clScrollBar = SysColorBase + 0;
constexpr TColor clBackground = SysColorBase + 1;
constexpr TColor clActiveCaption = SysColorBase + 2;
constexpr TColor clInactiveCaption = SysColorBase + 3;
constexpr TColor clMenu = SysColorBase + 4;
constexpr TColor clWindow = SysColorBase + 5;
constexpr TColor clWindowFrame = SysColorBase + 6;
constexpr TColor clMenuText = SysColorBase + 7;
constexpr TColor clWindowText = SysColorBase + 8;
constexpr TColor clCaptionText = SysColorBase + 9;
constexpr TColor clActiveBorder = SysColorBase + 10;
constexpr TColor clInactiveBorder = SysColorBase + 11;
constexpr TColor clAppWorkspace = SysColorBase + 12;
constexpr TColor clHighlight = SysColorBase + 13;
constexpr TColor clHighlightText = SysColorBase + 14;
constexpr TColor clBtnFace = SysColorBase + 15;
constexpr TColor clBtnShadow = SysColorBase + 16;
constexpr TColor clGrayText = SysColorBase + 17;
constexpr TColor clBtnText = SysColorBase + 18;
constexpr TColor clInactiveCaptionText = SysColorBase + 19;
constexpr TColor clBtnHighlight = SysColorBase + 20;
constexpr TColor cl3DDkShadow = SysColorBase + 21;
constexpr TColor cl3DLight = SysColorBase + 22;
constexpr TColor clInfoText = SysColorBase + 23;
constexpr TColor clInfoBk = SysColorBase + 24;
constexpr TColor clHotLight = SysColorBase + 26;
constexpr TColor clMenuHighlight = SysColorBase + 29;
constexpr TColor clMenuBar = SysColorBase + 30;
constexpr TColor clForm = SysColorBase + 33;

// The colour to paint with; system colours come from the application palette, clNone is transparent.
QColor ToQColor(TColor c);
// The RGB colour of a system colour number (plain numbers are returned as they are).
TColor ColorToRGB(TColor c);
TColor FromQColor(const QColor& c);
// Fills the widget's background in the colour.
void SetWindowColor(QWidget* w, TColor color);
constexpr TColor RGBToColor(int r, int g, int b) {
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}
constexpr int Red(TColor c) {
    return int(c & 0xFF);
}
constexpr int Green(TColor c) {
    return int((c >> 8) & 0xFF);
}
constexpr int Blue(TColor c) {
    return int((c >> 16) & 0xFF);
}
