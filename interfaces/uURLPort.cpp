#include "interfaces/uURLPort.h"

#include "channels/uBuffer.h"
#include "channels/uNotifyFlags.h"
#include "interfaces/uFraming.h"
#include "interfaces/uPortThread.h"
#include "persistence/uFileLoader.h"
#include "platform/uHTTPSend.h"

#include <algorithm>
#include <cctype>

namespace uurlport {
const TResourceString snourl{"uurlport.snourl", "Keine URL angegeben"};
const TResourceString snoanswer{"uurlport.snoanswer", "Keine Antwort"};
} // namespace uurlport

namespace {
constexpr int ConnectTimeoutMs = 1000;
constexpr int IdlePauseMs = 10;
constexpr int SendFifoCapacity = 100;

// Drops blanks and control characters at both ends.
std::string Trimmed(std::string_view text) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// Where host (or user:password@host) begins: after "scheme://", or at the start without one.
std::size_t AuthorityStart(std::string_view address) {
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos || scheme == 0) return 0;
    for (std::size_t i = 0; i < scheme; ++i) {
        const char c = address[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return 0;
    }
    return scheme + 3;
}

// Where host (or user:password@host) ends.
std::size_t AuthorityEnd(std::string_view address, std::size_t start) {
    return std::min(address.find_first_of("/?#", start), address.size());
}

// The user:password@ part of the address (empty when it has none) and where it begins.
std::string_view UserPart(std::string_view address, std::size_t& start) {
    start = AuthorityStart(address);
    const std::size_t at = address.substr(0, AuthorityEnd(address, start)).rfind('@');
    if (at == std::string_view::npos || at < start) return {};
    return address.substr(start, at + 1 - start);
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Scheme, host and port of the address, in lower case and with the scheme's own port where it
// names none: what credentials stay with.
std::string Origin(std::string_view address) {
    std::size_t start = 0;
    const std::size_t userLength = UserPart(address, start).size();
    const std::string scheme = start == 0 ? "http" : Lower(address.substr(0, start - 3));
    std::string_view host =
        address.substr(start + userLength, AuthorityEnd(address, start) - start - userLength);
    std::string_view port;
    if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    while (port.size() > 1 && port.front() == '0')
        port.remove_prefix(1);
    if (port.empty()) port = scheme == "http" ? "80" : scheme == "https" ? "443" : "";
    return scheme + "://" + Lower(host) + ":" + std::string(port);
}
} // namespace

// The POST thread: posts the queued frames one after another and frames the responses. It keeps
// its own copy of the address and time-out, taken at Connect.
class TURLPort::TURLThread final : public TPortThread {
public:
    explicit TURLThread(TURLPort& port)
        : Client(TURLPort::ScannedResponseBytes), url(port.url), timeout(port.timeout),
          framer(port, TFraming::Block) {
        Client.SetCredentials(port.username, port.password);
        SendFifo.SetOverflowCallback(OnSendLoss, &NotifyFlags);
    }
    ~TURLThread() override {
        Abort();
        Stop();
    }

    // Main thread, before the thread starts: the reason when the address gave no response,
    // else empty.
    TLangText Probe() {
        if (Client.Get(url, ConnectTimeoutMs)) return {};
        return TLangText(uurlport::snoanswer) + ": " + Client.ErrorText();
    }

    // Transmit thread.
    void Send(std::string_view text) {
        if (!Terminated()) SendFifo.Add(text);
    }

    // Any thread: ends the thread, aborting a request that is running.
    void Abort() {
        Terminate();
        Client.Abort();
    }

private:
    void Execute() override {
        std::string text;
        while (!Terminated()) {
            if (!SendFifo.BeginRead()) {
                Pause(IdlePauseMs);
                continue;
            }
            while (!Terminated() && SendFifo.Get(text))
                Post(text);
            framer.BlockEnd();
        }
        framer.StreamEnd();
    }

    void Post(const std::string& text) {
        if (!Client.Post(url, text, timeout)) {
            // A frame aborted by Disconnect goes the way of the frames still queued.
            if (!Client.Aborted()) NotifyFlags.SendLoss = true;
            return;
        }
        if (!Client.Response().empty()) framer.Receive(Client.Response());
    }

    THTTPSend Client;
    const std::string url;
    const std::int32_t timeout;
    TStringBuffer SendFifo{SendFifoCapacity};
    TPortFramer framer;
};

TURLPort::TURLPort() {
    Section = SectionSet;
    CreateTile(TPortKind::Url);
}

TURLPort::~TURLPort() {
    Disconnect();
    Tile.reset();
}

TURLPort* TURLPort::PortCreate() {
    return PortList.Add(std::make_unique<TURLPort>());
}

void TURLPort::DefineSet() {
    SectionSet = &TFLSet::Create("OVURLPORT", [] { return PortCreate(); });
    DefineDisabledKey();
    TFLEString::Create("url", &TURLPort::url);
    TFLEInteger::Create("timeout", &TURLPort::timeout);
    TFLEString::Create("username", &TURLPort::username);
    TFLEString::Create("passwort", &TURLPort::password);
    DefineFilterKeys();
}

std::string TURLPort::HideCredentials(std::string_view address) {
    std::size_t start = 0;
    const std::string_view user = UserPart(address, start);
    if (user.empty()) return std::string(address);
    return std::string(address.substr(0, start)) + std::string(address.substr(start + user.size()));
}

std::string TURLPort::KeepCredentials(std::string_view typed, std::string_view stored) {
    std::size_t at = 0;
    if (typed.empty() || !UserPart(typed, at).empty() || Origin(typed) != Origin(stored))
        return std::string(typed);
    std::size_t storedAt = 0;
    const std::string_view user = UserPart(stored, storedAt);
    return std::string(typed.substr(0, at)) + std::string(user) + std::string(typed.substr(at));
}

void TURLPort::Connect() {
    if (Connected) return;
    url = Trimmed(url);
    if (url.empty()) {
        FailReason = uurlport::snourl;
        TOVPort::Connect();
        return;
    }
    auto thread = std::make_unique<TURLThread>(*this);
    FailReason = thread->Probe();
    ReceiveThread.Keep(std::move(thread));
    Connected = FailReason.IsEmpty();
    TOVPort::Connect();
}

void TURLPort::StartReceive() {
    ReceiveThread.Start();
}

void TURLPort::Disconnect() {
    if (!ReceiveThread) return;
    Connected = false;
    ReceiveThread->Abort();
    ReceiveThread.Free();
}

void TURLPort::Send(std::string_view text) {
    if (!Connected) return;
    ReceiveThread.Send(text);
}

std::string TURLPort::GetDescription() const {
    return "URL " + HideCredentials(url);
}
