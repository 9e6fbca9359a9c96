/*
 * Copies an instrument's identity to the system clipboard as eight little-endian bytes under
 * FormatName, reads such bytes back, and searches every sheet for the instrument with that
 * identity. Copy and Paste share the stream buffer, and each clears it first.
 */
#include "editing/uCopyPaste.h"

#include "instruments/uOVElementBasis.h"
#include "workspace/uSheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <unistd.h>

TCopyPaste* CopyPaste = nullptr;

namespace {

constexpr int IdentityBytes = 8;
// The instrument's id takes the low 40 bits, the process id the rest.
constexpr int ElementIdBits = 40;

QClipboard* Clipboard() {
    return QGuiApplication::clipboard();
}

} // namespace

// Example: process id 1234 and element id 5 give (1234 << 40) | 5. An element id wider than 40
// bits loses its high bits, and the process id keeps only its low 24 bits.
std::uint64_t TCopyPaste::Identity(const TOVElement* element) {
    const std::uint64_t process =
        std::uint64_t(::getpid()) & ((std::uint64_t(1) << (64 - ElementIdBits)) - 1);
    const std::uint64_t id = element->ElementId() & ((std::uint64_t(1) << ElementIdBits) - 1);
    return (process << ElementIdBits) | id;
}

void TCopyPaste::Copy(const TOVElement* element) {
    if (!element || !Clipboard()) return;
    const std::uint64_t identity = Identity(element);
    stream.clear();
    // Byte i holds bits 8i to 8i+7 of the identity, lowest byte first, which is the order Paste
    // reads them back in.
    for (int i = 0; i < IdentityBytes; ++i)
        stream.append(char((identity >> (8 * i)) & 0xFF));
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(FormatName), stream);
    Clipboard()->setMimeData(data);
}

std::uint64_t TCopyPaste::Paste(bool& found) {
    found = false;
    stream.clear();
    const QMimeData* data = Clipboard() ? Clipboard()->mimeData() : nullptr;
    if (!data || !data->hasFormat(QString::fromLatin1(FormatName))) return 0;
    stream = data->data(QString::fromLatin1(FormatName));
    // A payload of this format that is shorter than eight bytes counts as no identity, and found
    // stays false.
    if (stream.size() < IdentityBytes) return 0;
    std::uint64_t identity = 0;
    for (int i = 0; i < IdentityBytes; ++i)
        identity |= std::uint64_t(static_cast<unsigned char>(stream[i])) << (8 * i);
    found = true;
    return identity;
}

TOVElement* TCopyPaste::FindOnSheets(std::uint64_t identity) {
    for (TSheet* sheet : SheetList.Items)
        for (TOVElement* element : sheet->Elements().Items)
            if (Identity(element) == identity) return element;
    return nullptr;
}
