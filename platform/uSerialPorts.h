#pragma once

#include <string>
#include <vector>

// The names of the serial ports present (such as ttyUSB0), to be opened under /dev.
std::vector<std::string> PresentSerialPorts();
