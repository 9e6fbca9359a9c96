#include "platform/uErrorText.h"

#include "platform/uBlockSerial.h"
#include "platform/uBlockSocket.h"
#include "platform/uFileSave.h"
#include "platform/uLangText.h"
#include "platform/uResourceStrings.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <mutex>

namespace uerrortext {
const TResourceString stimeout{"uerrortext.stimeout", "Zeitüberschreitung"};
const TResourceString sconnreset{"uerrortext.sconnreset", "Verbindung von der Gegenstelle beendet"};
const TResourceString snosocket{"uerrortext.snosocket", "Kein Socket geöffnet"};
const TResourceString sbadaddress{"uerrortext.sbadaddress", "Adresse oder Port ungültig"};
const TResourceString sfilereplaced{"uerrortext.sfilereplaced",
                                    "Die Datei wurde während des Speicherns durch eine andere ersetzt"};
const TResourceString sfilenotregular{"uerrortext.sfilenotregular",
                                      "Keine gewöhnliche Datei, sondern etwa eine Pipe oder ein Gerät; sie "
                                      "bleibt, wie sie ist"};
const TResourceString sfileprotected{
    "uerrortext.sfileprotected",
    "Die Datei gehört einem anderen Benutzer eines gemeinsamen Ordners; sie wird "
    "nicht überschrieben"};
const TResourceString sfilelinkrefused{
    "uerrortext.sfilelinkrefused", "Die Verknüpfung gehört einem anderen Benutzer eines gemeinsamen Ordners; "
                                   "ihr wird nicht gefolgt"};
} // namespace uerrortext

namespace {

// The locale of a language's messages; the C locale (English) when the system has none of its
// locales. Made once per language and kept for the run: other threads may be reading with it.
locale_t MessageLocale(const std::string& code) {
    // By slot (English, German, Chinese) the locales whose messages speak the language, best
    // first. The C library finds its messages by the language part ("de", "zh_CN"), so any German
    // locale serves for German; Chinese needs zh_CN, whose messages are the simplified characters
    // of the program's catalogue.
    static const char* const names[3][4] = {
        {nullptr},
        {"de_DE.UTF-8", "de_AT.UTF-8", "de_CH.UTF-8", nullptr},
        {"zh_CN.UTF-8", nullptr},
    };
    static std::mutex lock;
    static locale_t made[3] = {};
    const std::size_t slot = code == "en" ? 0 : code == "zh" ? 2 : 1;
    const std::lock_guard guard(lock);
    if (made[slot]) return made[slot];
    for (const char* const* name = names[slot]; *name && !made[slot]; ++name)
        // All categories: the messages come in the character set of the locale's own, UTF-8.
        made[slot] = newlocale(LC_ALL_MASK, *name, locale_t(nullptr));
    if (!made[slot]) made[slot] = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return made[slot];
}

std::atomic<locale_t>& CurrentLocale() {
    static std::atomic<locale_t> current{MessageLocale("de")};
    return current;
}

} // namespace

TLangText ErrorCodeText(int code) {
    using namespace uerrortext;
    switch (code) {
    case SockTimeout:
    case SerialTimeout:
        return stimeout;
    case SockConnReset:
    case SockPeerEnded:
        return sconnreset;
    case SockNoSocket:
        return snosocket;
    case SockBadAddress:
        return sbadaddress;
    case FileSaveReplaced:
        return sfilereplaced;
    case FileSaveNotRegular:
        return sfilenotregular;
    case FileSaveProtected:
        return sfileprotected;
    case FileSaveLinkRefused:
        return sfilelinkrefused;
    default:
        return TLangText::SystemError(code);
    }
}

std::string SystemErrorText(int code) {
    const locale_t locale = CurrentLocale().load();
    if (locale) return strerror_l(code, locale);
    char buffer[256] = {};
    // The GNU strerror_r returns its text, which need not lie in the buffer.
    return strerror_r(code, buffer, sizeof buffer);
}

void IgnoreLanguageEnvironment() {
    ::unsetenv("LANGUAGE");
}

void SetSystemTextLanguage(const std::string& code) {
    CurrentLocale().store(MessageLocale(code));
}
