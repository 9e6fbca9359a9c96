#include "webvisu/uLCLGUIServer.h"

#include "instruments/uOVElementBasis.h"
#include "platform/uWidgetPicture.h"
#include "webvisu/uHTTPGUIRequest.h"

#include <QCoreApplication>

TGUIServer* GUIServer = nullptr;

namespace {
constexpr int RenderPeriodMs = 200;
constexpr int MaxElementCount = 99999;
} // namespace

TGUIServer::TGUIServer() {
    renderTimer.setInterval(RenderPeriodMs);
    connect(&renderTimer, &QTimer::timeout, this, [this] { RenderChangedElements(); });
}

TGUIServer::~TGUIServer() {
    StopServer();
    if (GUIServer == this) {
        InstallWebVisuHooks(nullptr);
        InstallWebVisuServerHooks(nullptr);
        GUIServer = nullptr;
    }
}

bool TGUIServer::StartServer(int& error) {
    error = 0;
    if (server) return true;
    auto created = std::make_unique<THttpServerThread>();
    created->ip = ip;
    created->port = port;
    created->ClientTimeoutMs = ClientTimeoutMs;
    created->OnRequest = DispatchRequest;
    created->OnNewClient = [this](THttpConnection& connection) {
        connection.Client = std::make_unique<TClientThreadData>(ElementStore);
    };
    error = created->Listen();
    if (error != 0) return false;
    server = std::move(created);
    RequestTiming.InitRequestTiming();
    renderTimer.start();
    QueueRender();
    return true;
}

void TGUIServer::StopServer() {
    if (!server) return;
    renderTimer.stop();
    THttpServerThread::StopAndFree(server);
}

bool TGUIServer::StartServing(const TWebVisuSettings& settings, int& error) {
    RegisterSheetElements();
    ip = settings.ip;
    port = settings.port;
    SetRefreshInterval(settings.GetRefresh());
    SetAjaxTimeout(settings.GetAjaxTimeout());
    return StartServer(error);
}

int TGUIServer::ListeningPort() const {
    return server ? server->LocalPort() : 0;
}

void TGUIServer::SetElementCount(int n) {
    if (Running() || n < 1 || n > MaxElementCount) return;
    controls.assign(std::size_t(n), nullptr);
    ElementStore.SetElementDataCount(n);
}

void TGUIServer::SetElement(int index, QWidget* control, bool onCurrentSheet) {
    if (Running() || index < 0 || index >= int(controls.size())) return;
    controls[std::size_t(index)] = control;
    ElementStore.SetElementVisible(index, onCurrentSheet);
    if (onCurrentSheet)
        Render(index);
    else
        ElementStore.SetElementChanged(index, true);
}

void TGUIServer::DisplayChanged(int webIndex) {
    if (!Running() || webIndex < 1 || webIndex >= int(controls.size())) return;
    ElementStore.SetElementChanged(webIndex, true);
    QueueRender();
}

void TGUIServer::QueueRender() {
    if (renderQueued) return;
    renderQueued = true;
    QTimer::singleShot(0, this, [this] {
        renderQueued = false;
        RenderChangedElements();
    });
}

bool TGUIServer::FollowShownSheet() {
    QWidget* shown = SheetHooks().CurrentSheetWidget();
    if (controls.empty() || controls[0] == shown) return false;
    controls[0] = shown;
    ElementStore.SetElementChanged(0, true);
    for (std::size_t k = 1; k < controls.size(); ++k) {
        const auto* element = dynamic_cast<const TOVElement*>(controls[k].data());
        ElementStore.SetElementVisible(int(k), element && SheetHooks().OnCurrentSheet(element));
    }
    return true;
}

void TGUIServer::RenderChangedElements() {
    if (!Running()) return;
    const bool switched = FollowShownSheet();
    for (int i = 0; i < int(controls.size()); ++i)
        if (ElementStore.ElementChanged(i) && ElementStore.ElementVisible(i)) Render(i);
    // Only now, with the new sheet's pictures in the store, do the pages lay themselves out.
    if (switched) ElementStore.MarkAllClientsReset();
}

void TGUIServer::Render(int index) {
    ElementStore.SetElementChanged(index, false);
    QWidget* control = controls[std::size_t(index)];
    if (!control) return;
    // The sheet shown (element 0) is drawn without its instruments, which the page lays over it.
    const bool sheet = index == 0;
    ElementStore.SetElementPosition(index, sheet ? 0 : control->x(), sheet ? 0 : control->y());
    ElementStore.SetElementPicture(index, control->size(), [control, sheet](QImage& band, QPoint from) {
        PaintWidgetInto(control, band, from, !sheet);
    });
}

void CreateGUIServer() {
    if (GUIServer) return;
    InstallGUIRequestHandlers();
    GUIServer = new TGUIServer();
    GUIServer->setParent(QCoreApplication::instance());
    InstallWebVisuHooks(GUIServer);
    InstallWebVisuServerHooks(GUIServer);
}
