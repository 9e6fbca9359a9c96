#pragma once

#include <QByteArray>
#include <cstdint>

class TOVElement;

// Copy and paste of instruments through the system clipboard. The clipboard carries no
// properties, only an identity of the copied instrument under the private format
// "CF_OVELEMENT" (8 bytes, little-endian); pasting asks that instrument, when it is still on a
// sheet, to duplicate itself on the current sheet. The identity joins this process's id to the
// instrument's id, which no other instrument of the run ever gets again: a deleted instrument,
// or one of another running program, is never pasted. Main thread only.
class TCopyPaste {
public:
    static constexpr const char* FormatName = "CF_OVELEMENT";

    // The instrument's identity replaces whatever the clipboard held.
    void Copy(const TOVElement* element);
    // The identity on the clipboard; found is false when the clipboard holds none.
    std::uint64_t Paste(bool& found);

    static std::uint64_t Identity(const TOVElement* element);
    // The first instrument of any sheet (in tab order) with the identity; null when none.
    static TOVElement* FindOnSheets(std::uint64_t identity);

private:
    QByteArray stream;
};

// Copy and paste, created by start-up.
extern TCopyPaste* CopyPaste;
