#pragma once

#include "interfaces/uOVPorts.h"
#include "interfaces/uWebVisuSettings.h"

#include <string>

class TFLSet;

// What the web visualisation port asks of the main window, which installs it at start-up.
// Nothing installed lets the port serve without asking and shows nothing. Main thread only.
class TWebVisuUiHooks {
public:
    virtual ~TWebVisuUiHooks() = default;
    // The network-security notice before a port first serves in this run: true (OK) lets it
    // serve, false leaves it out of this connect.
    virtual bool ConfirmServing() { return true; }
    // The server listens on the address (ip:port); an empty one when it stopped.
    virtual void ShowServing(const std::string&) {}
};

void InstallWebVisuUiHooks(TWebVisuUiHooks* hooks);
TWebVisuUiHooks& WebVisuUi();

// Makes the program an HTTP server for browsers in the local network: while connected it serves
// pictures of the instruments of the sheet shown (the GUI server, uWebVisuServerHooks.h). It carries
// no frames, and its channel filter plays no part. At most one exists (WebVisuPortExists).
class TWebVisuPort : public TOVPort, public TWebVisuSettings {
public:
    TWebVisuPort();
    ~TWebVisuPort() override;

    // A port with the defaults and its tile, appended to PortList; null while one exists.
    static TWebVisuPort* PortCreate();
    // Declares the section "OVWEBVISU".
    static void DefineSet();

    // Before the first serving of this run the user must accept the notice.
    bool ReadyToConnect() override;
    // Registers the instruments and starts the server on ip and port.
    void Connect() override;
    // Stops the server; every browser connection ends within about a second.
    void Disconnect() override;
    bool CarriesFrames() const override { return false; }
    std::string GetDescription() const override;

    // The address the server listens on, as ip:port.
    std::string ServingAddress() const;

    // The user accepted the notice in this run: on adding the port, on connecting, or by
    // starting the program with -connect.
    static inline bool ConsentGiven = false;

private:
    static inline TFLSet* SectionSet = nullptr;
};

// Set while a web visualisation port exists.
extern bool WebVisuPortExists;
