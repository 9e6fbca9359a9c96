#pragma once

#include <string>

class TLangText;

// The user's words for a result code of the sockets, the serial port, the file save or the
// system: the codes of uBlockSocket.h, uBlockSerial.h and uFileSave.h by their meaning, any other
// code as an errno value.
TLangText ErrorCodeText(int code);

// The system's words for an errno value in the language set last: the C library's own
// translation where the system has that language's locale and messages, else its English. Any
// thread.
std::string SystemErrorText(int code);
// The system's words follow the program's language alone: the C library's catalogues take the
// LANGUAGE environment variable, which desktop sessions often set, over the locale they are
// given, so the program drops it for itself. At start, before any thread.
void IgnoreLanguageEnvironment();
// The language of the system's words: "de", "en" or "zh"; any other code (none chosen) is German,
// the language the program is written in. German until the first call.
void SetSystemTextLanguage(const std::string& code);
