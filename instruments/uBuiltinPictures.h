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
// Main thread only.

// The picture of that name; a null image for an unknown name.
const QImage& BuiltinPicture(std::string_view name);

// The grey around the send symbol, made transparent in the send buttons' glyphs.
constexpr QRgb SendPictureBackground = 0xFFDDDDDD;
