#pragma once

#include "interfaces/uWebVisuSettings.h"

// What the web visualisation port asks of the GUI server, which draws instruments and so lies
// above this folder; the server installs itself when it is made at start-up. Nothing installed
// serves nothing. Main thread only.
class TWebVisuServerHooks {
public:
    virtual ~TWebVisuServerHooks() = default;
    // Registers the served instruments and starts the server with the settings: true when it
    // listens, else error holds the socket layer's code.
    virtual bool StartServing(const TWebVisuSettings&, int& error) {
        error = 0;
        return false;
    }
    // Ends every browser connection within about a second.
    virtual void StopServing() {}
    // The port the server listens on (0 while stopped).
    virtual int ListeningPort() const { return 0; }
};

void InstallWebVisuServerHooks(TWebVisuServerHooks* hooks);
TWebVisuServerHooks& WebVisuServer();
