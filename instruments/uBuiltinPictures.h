#pragma once

#include <QImage>
#include <string_view>

// The pictures compiled into the sending instruments, drawn by the program on first use and
// found by name:
//   "ausgang4"                 120 x 120, the send symbol on the grey 0xDDDDDD
//   "OVBmpButtonUp", "OVBmpButtonDown", "OVBmpButtonOver"       86 x 28
//   "OVBmpSwitchOff", "OVBmpSwitchOn"                          43 x 76, transparent around
//   "OVBmpSwitchMarked"       43 x 76, a see-through highlight laid over either position
//   "OVBmpSliderBar", "OVBmpSliderMarked"                      60 x 219, the scale
//   "OVBmpSliderHandle", "OVBmpSliderHandleMarked"             30 x 71, the knob
//   "ovtrayicon2"             24 x 20, the tray icon's panel symbol
//   "orvelan_schwarz", "orvelan_gruen"                         28 x 28, the default tray icons
//                             while not connected and while connected, a disc of
//                             TrayOfflineColor or TrayConnectedColor around the middle
// Main thread only.

// The picture of that name; a null image for an unknown name.
const QImage& BuiltinPicture(std::string_view name);

// The grey around the send symbol, made transparent in the send buttons' glyphs.
constexpr QRgb SendPictureBackground = 0xFFDDDDDD;

// The colours in the middle of the default tray icons.
constexpr QRgb TrayOfflineColor = 0xFF202020;
constexpr QRgb TrayConnectedColor = 0xFF2EA044;
