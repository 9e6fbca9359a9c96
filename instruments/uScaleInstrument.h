#pragma once

#include "platform/uColors.h"

#include <cstdint>
#include <string>
#include <vector>

class TOVAnimElement;
class TOVElement;

// What the analog gauge and the bar graph share: both show a number on a scale, take one from
// the user on the same scale, or both at once, and send through a hidden output element.

enum TInOutMode : std::int32_t { imIn = 0, imOut = 1, imInOut = 2 };
enum TOrientation : std::int32_t { orHorz = 0, orVert = 1 };

// The words the project file writes for them.
std::vector<std::string> InOutModeWords();
std::vector<std::string> OrientationWords();

// The compile-state frame colour by mode: "in" from the instrument's own flags, "out" from the
// output element's, "inOut" green only when both sides compiled or are incomplete.
TColor InOutCompileColor(std::int32_t mode, const TOVElement& self, const TOVElement& output);

// Sends value on the output element's channel when connected and compiled, and shows the
// outcome with the host's send animation (yellow not connected, red not compiled).
void SendThroughOutput(TOVAnimElement& host, const TOVElement& output, double value);
