#pragma once

#include "interfaces/uOVPorts.h"
#include "interfaces/uPortThreadSlot.h"

#include <cstdint>
#include <string>
#include <string_view>

class TFLSet;

// Talks to a remote station that offers an HTTP address. Connecting makes one GET of the address
// to see that it answers; while connected every frame sent is the body of one POST to the same
// address, and the frames at the start of each response count as received. The station can thus
// send only in its answers, and nothing is requested while there is nothing to send.
class TURLPort : public TOVPort {
public:
    class TURLThread;

    // How many bytes at the start of a response body are scanned for frames.
    static constexpr std::size_t ScannedResponseBytes = 256;

    TURLPort();
    ~TURLPort() override;

    // A port with the defaults and its tile, appended to PortList.
    static TURLPort* PortCreate();
    // Declares the section "OVURLPORT".
    static void DefineSet();
    // The address as it may be shown: without a user:password@ part.
    static std::string HideCredentials(std::string_view address);
    // The typed address with the stored one's user:password@ part, which the field does not
    // show; not when the typed address brings its own, nor when it names another scheme, host or
    // port, since credentials go only to the host they were given for.
    static std::string KeepCredentials(std::string_view typed, std::string_view stored);

    // Trims the address and blocks the main thread for at most one second (the GET).
    void Connect() override;
    // A request still running is aborted at once; frames still waiting are dropped.
    void Disconnect() override;
    void StartReceive() override;
    // Queues the frame for the POST thread; a full queue raises the send-loss notice.
    void Send(std::string_view text) override;
    std::string GetDescription() const override;

    // The settings, edited only while disconnected. The password is kept for the project file
    // and the requests only: it is never shown, traced or described.
    std::string url;
    std::int32_t timeout = 60000;
    std::string username;
    std::string password;

private:
    TPortThreadSlot<TURLThread> ReceiveThread;

    static inline TFLSet* SectionSet = nullptr;
};
