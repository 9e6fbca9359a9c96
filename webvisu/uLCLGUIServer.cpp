#include "webvisu/uLCLGUIServer.h"

#include "instruments/uOVElementBasis.h"
#include "platform/uWidgetPicture.h"
#include "webvisu/uHTTPGUIRequest.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <chrono>

TGUIServer* GUIServer = nullptr;

namespace {
constexpr int RenderPeriodMs = 200;
constexpr int MaxElementCount = 99999;
// The main thread's share of drawing at a time, between its other events.
constexpr auto RenderSlice = std::chrono::milliseconds(5);
// How soon the bands are looked at again while the encoder has no room for more.
constexpr int BandWaitMs = 5;

// An instrument that does not fill its rectangle (a background of no colour) shows what lies under
// it, and its picture is drawn over that as the window draws it: the window blends text onto the
// pixels under it, for some fonts gamma-corrected, which no see-through picture that the browser
// lays over the sheet can show.
bool SeeThrough(const QWidget* control) {
    return control && !control->testAttribute(Qt::WA_OpaquePaintEvent);
}

// The lower one lies under the upper one in the window: beside it on one sheet, overlapping it,
// and before it in the stacking order.
bool LiesUnder(const QWidget* lower, const QWidget* upper) {
    const QWidget* sheet = upper->parentWidget();
    if (!lower || lower == upper || lower->parentWidget() != sheet || !sheet ||
        !lower->geometry().intersects(upper->geometry()))
        return false;
    const QObjectList& stack = sheet->children();
    return stack.indexOf(lower) < stack.indexOf(upper);
}
} // namespace

TGUIServer::TGUIServer() {
    renderTimer.setInterval(RenderPeriodMs);
    connect(&renderTimer, &QTimer::timeout, this, [this] { RenderChangedElements(); });
    bandTimer.setSingleShot(true);
    connect(&bandTimer, &QTimer::timeout, this, [this] { DrawBands(); });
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
    ElementStore.ServerStarted([server = server.get()] { server->BytesLetGo(); });
    RequestTiming.InitRequestTiming();
    renderTimer.start();
    QueueRender();
    return true;
}

void TGUIServer::StopServer() {
    if (!server) return;
    renderTimer.stop();
    bandTimer.stop();
    ElementStore.ServerStopped();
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
    if (control) {
        const bool sheet = index == 0;
        ElementStore.SetElementPosition(index, sheet ? 0 : control->x(), sheet ? 0 : control->y());
        ElementStore.SetElementSize(index, control->size());
    }
    ElementStore.NewLook(index);
}

void TGUIServer::DisplayChanged(int webIndex) {
    if (!Running() || webIndex < 1 || webIndex >= int(controls.size())) return;
    ElementStore.NewLook(webIndex);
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

void TGUIServer::FollowShownSheet() {
    QWidget* shown = SheetHooks().CurrentSheetWidget();
    if (controls.empty() || controls[0] == shown) return;
    controls[0] = shown;
    std::vector<bool> visible(controls.size());
    for (std::size_t k = 1; k < controls.size(); ++k) {
        const auto* element = dynamic_cast<const TOVElement*>(controls[k].data());
        visible[k] = element && SheetHooks().OnCurrentSheet(element);
    }
    ElementStore.ShowSheet(shown ? shown->size() : QSize(), visible);
}

void TGUIServer::RenderChangedElements() {
    if (!Running()) return;
    FollowShownSheet();
    if (ElementStore.Watched()) {
        std::vector<int> changed = ElementStore.ChangedElements();
        AddThoseOverChanged(changed);
        std::rotate(changed.begin(), std::lower_bound(changed.begin(), changed.end(), renderNext),
                    changed.end());
        const auto end = std::chrono::steady_clock::now() + RenderSlice;
        for (int index : changed) {
            Render(index);
            renderNext = index + 1;
            if (std::chrono::steady_clock::now() >= end) {
                QueueRender();
                break;
            }
        }
        if (!bandTimer.isActive()) bandTimer.start(0);
    }
}

void TGUIServer::AddThoseOverChanged(std::vector<int>& changed) {
    if (changed.empty()) return;
    std::vector<int> over;
    for (std::size_t k = 1; k < controls.size(); ++k)
        if (SeeThrough(controls[k]) && ElementStore.ElementVisible(int(k))) over.push_back(int(k));
    // One drawn anew makes those over it drawn anew in turn.
    for (bool added = !over.empty(); added;) {
        added = false;
        for (int upper : over) {
            if (std::binary_search(changed.begin(), changed.end(), upper)) continue;
            if (std::none_of(changed.begin(), changed.end(), [&](int lower) {
                    return LiesUnder(controls[std::size_t(lower)], controls[std::size_t(upper)]);
                }))
                continue;
            ElementStore.NewLook(upper);
            changed.insert(std::upper_bound(changed.begin(), changed.end(), upper), upper);
            added = true;
        }
    }
}

void TGUIServer::Render(int index) {
    QWidget* control = controls[std::size_t(index)];
    // The sheet shown (element 0) is drawn without its instruments, which the page lays over it.
    const bool sheet = index == 0;
    if (control) ElementStore.SetElementPosition(index, sheet ? 0 : control->x(), sheet ? 0 : control->y());
    const bool over = !sheet && SeeThrough(control);
    // One gone has no picture.
    ElementStore.SetElementPicture(index, control ? control->size() : QSize(),
                                   [control, sheet, over](QPainter& painter) {
                                       if (over) PaintUnderWidget(control, painter);
                                       PaintWidgetInto(control, painter, !sheet);
                                   });
}

void TGUIServer::DrawBands() {
    if (!Running()) return;
    switch (ElementStore.DrawBands(RenderSlice)) {
    case TElementStore::TBands::Drawing:
        bandTimer.start(0);
        break;
    case TElementStore::TBands::Waiting:
        bandTimer.start(BandWaitMs);
        break;
    case TElementStore::TBands::Idle:
        break;
    }
}

void CreateGUIServer() {
    if (GUIServer) return;
    InstallGUIRequestHandlers();
    GUIServer = new TGUIServer();
    GUIServer->setParent(QCoreApplication::instance());
    InstallWebVisuHooks(GUIServer);
    InstallWebVisuServerHooks(GUIServer);
}
