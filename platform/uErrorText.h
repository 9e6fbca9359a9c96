#pragma once

#include <string>

// The user's words for a result code of the sockets, the serial port or the system: the codes of
// uBlockSocket.h and uBlockSerial.h by their meaning, any other code by the system's text for it.
std::string ErrorCodeText(int code);
