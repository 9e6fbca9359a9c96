#pragma once

#include "instruments/uElementHooks.h"
#include "interfaces/uWebVisuServerHooks.h"
#include "webvisu/uHTTPServer.h"
#include "webvisu/uServerDataHandling.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

// The web visualisation's side on the main thread: the served elements (element 0 the sheet
// shown, then the instruments), the element store and the HTTP server.
//
// Pictures are drawn on the main thread only, and never while a server thread waits for them: an
// instrument that drew a new value gives its element a new look (the display-changed hook), and
// a render pass, queued at once and also run on a timer, hands every changed instrument of the
// sheet shown to the store while a page watches; with none watching the changes wait. The pass
// draws small pictures for a few milliseconds at a time and queues itself again for the rest;
// of large ones it records the instrument's look, which a timer of their own draws a band at a
// time between the other events, so that the instrument may change meanwhile. An instrument that
// shows what lies under it (a background of no colour) is drawn over what the window shows there,
// and anew when an instrument under it changes: the page shows its picture as the window shows the
// instrument, over the sheet and the instruments under it. The pass also follows a switch to
// another sheet: the elements' visible flags follow, and every page lays itself out anew, at once,
// and the new sheet's changed instruments are asked for. Instruments of other sheets keep their
// changes until their sheet is shown, and their pictures while the store has room.
class TGUIServer : public QObject, public TWebVisuHooks, public TWebVisuServerHooks {
public:
    TGUIServer();
    ~TGUIServer() override;

    // Binds and listens on ip and port: true when running; else the socket layer's code.
    bool StartServer(int& error);
    // Ends every browser connection within about a second; the store keeps its last pictures.
    void StopServer();
    bool Running() const { return server != nullptr; }
    // The port the server listens on (0 while stopped).
    int ListeningPort() const override;

    // The port's server hook: registers the served instruments, takes over the settings and
    // starts; stopping is StopServer.
    bool StartServing(const TWebVisuSettings& settings, int& error) override;
    void StopServing() override { StopServer(); }

    // Registration, ignored while running or outside 1 .. 99999 elements or the element range.
    void SetElementCount(int n);
    // The control's place and size go into the store; its picture, as it looks in logical pixels,
    // is drawn by a render pass while it lies on the sheet shown.
    void SetElement(int index, QWidget* control, bool onCurrentSheet);
    void SetRefreshInterval(std::int32_t ms) { RequestTiming.SetRefreshInterval(ms); }
    void SetAjaxTimeout(std::int32_t ms) { RequestTiming.SetAjaxTimeout(ms); }

    // The display-changed hook: the element numbered webIndex drew a new value.
    void DisplayChanged(int webIndex) override;
    // The render pass.
    void RenderChangedElements();

    std::string ip = "0.0.0.0";
    std::string port = "80";
    int ClientTimeoutMs = HttpClientTimeoutMs;
    TElementStore ElementStore;

private:
    void QueueRender();
    // Element 0 and the instruments' visible flags follow the sheet shown.
    void FollowShownSheet();
    // The shown elements that show what lies under them (SeeThrough) and lie over one of the
    // changed ones get a new look, and join them in index order.
    void AddThoseOverChanged(std::vector<int>& changed);
    // Asks the store for the element's picture; its changed flag stays up when not taken now. One
    // that shows what lies under it is drawn over what the window shows there.
    void Render(int index);
    void DrawBands();

    std::vector<QPointer<QWidget>> controls;
    std::unique_ptr<THttpServerThread> server;
    QTimer renderTimer;
    QTimer bandTimer;
    bool renderQueued = false;
    // The pass goes on after the element it drew last, so that every element has its turn.
    int renderNext = 0;
};

// The one GUI server, made at start-up before any connect.
extern TGUIServer* GUIServer;

// Start-up: the GUI server with its element store, the request handlers, and the display-changed
// and port's server hooks installed.
void CreateGUIServer();
