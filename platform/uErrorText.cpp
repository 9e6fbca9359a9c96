#include "platform/uErrorText.h"

#include "platform/uBlockSerial.h"
#include "platform/uBlockSocket.h"
#include "platform/uResourceStrings.h"

#include <cstring>

namespace uerrortext {
const TResourceString stimeout{"uerrortext.stimeout", "Zeitüberschreitung"};
const TResourceString sconnreset{"uerrortext.sconnreset", "Verbindung von der Gegenstelle beendet"};
const TResourceString snosocket{"uerrortext.snosocket", "Kein Socket geöffnet"};
const TResourceString sbadaddress{"uerrortext.sbadaddress", "Adresse oder Port ungültig"};
} // namespace uerrortext

std::string ErrorCodeText(int code) {
    using namespace uerrortext;
    switch (code) {
    case SockTimeout:
    case SerialTimeout:
        return RSUtf8(stimeout);
    case SockConnReset:
        return RSUtf8(sconnreset);
    case SockNoSocket:
        return RSUtf8(snosocket);
    case SockBadAddress:
        return RSUtf8(sbadaddress);
    default:
        break;
    }
    char buffer[256] = {};
    // The GNU strerror_r returns its text, which need not lie in the buffer.
    return strerror_r(code, buffer, sizeof buffer);
}
