#include "webvisu/uServerDataHandling.h"

#include "interfaces/uWebVisuSettings.h"

#include <QBuffer>
#include <algorithm>
#include <ctime>

TRequestTiming RequestTiming;

namespace {

// A client not seen for this long beyond its page's poll period and time-out is forgotten.
constexpr auto ClientGrace = std::chrono::seconds(30);

std::shared_ptr<const QByteArray> EncodePng(const QImage& image) {
    auto png = std::make_shared<QByteArray>();
    QBuffer buffer(png.get());
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

void TRequestTiming::SetRefreshInterval(std::int32_t ms) {
    refresh = std::clamp(ms, TWebVisuSettings::MinRefresh, TWebVisuSettings::MaxRefresh);
}

void TRequestTiming::SetAjaxTimeout(std::int32_t ms) {
    ajaxTimeout = std::clamp(ms, TWebVisuSettings::MinAjaxTimeout, TWebVisuSettings::MaxAjaxTimeout);
}

void TRequestTiming::InitRequestTiming() {
    startTime = std::int64_t(std::time(nullptr));
}

TElementStore::TElementStore() : clientIds(std::random_device{}()), encoder([this] { Encode(); }) {}

TElementStore::~TElementStore() {
    {
        std::lock_guard guard(imageLock);
        stopping = true;
    }
    encodeWanted.notify_all();
    encoder.join();
}

void TElementStore::Encode() {
    std::unique_lock lock(imageLock);
    for (;;) {
        encodeWanted.wait(lock, [this] { return stopping || !encodeQueue.empty(); });
        if (stopping) return;
        const int index = encodeQueue.front();
        encodeQueue.erase(encodeQueue.begin());
        if (!Inside(index)) continue;
        TElementData& queued = elements[std::size_t(index)];
        queued.Queued = false;
        const QImage image = queued.Image;
        const std::uint64_t version = queued.Version;
        if (image.isNull()) continue;
        lock.unlock();
        std::shared_ptr<const QByteArray> png = EncodePng(image);
        lock.lock();
        // A newer picture, or a new registration, has come meanwhile: this one is not shown.
        if (!Inside(index) || elements[std::size_t(index)].Version != version) continue;
        elements[std::size_t(index)].Png = std::move(png);
        for (TWebClient& client : clients)
            client.Dirty[std::size_t(index)] = true;
    }
}

void TElementStore::SetElementDataCount(int n) {
    std::lock_guard guard(imageLock);
    elements.clear();
    clients.clear();
    encodeQueue.clear();
    if (n >= 1) elements.resize(std::size_t(n));
}

int TElementStore::ElementCount() const {
    std::lock_guard guard(imageLock);
    return int(elements.size());
}

void TElementStore::SetElementVisible(int index, bool visible) {
    std::lock_guard guard(imageLock);
    if (!Inside(index) || elements[std::size_t(index)].Visible == visible) return;
    TElementData& element = elements[std::size_t(index)];
    element.Visible = visible;
    if (visible) element.Changed = true;
}

bool TElementStore::ElementVisible(int index) const {
    std::lock_guard guard(imageLock);
    return Inside(index) && elements[std::size_t(index)].Visible;
}

void TElementStore::SetElementPosition(int index, std::int32_t left, std::int32_t top) {
    std::lock_guard guard(imageLock);
    if (!Inside(index)) return;
    elements[std::size_t(index)].Left = left;
    elements[std::size_t(index)].Top = top;
}

void TElementStore::SetElementImage(int index, const QImage& image) {
    {
        std::lock_guard guard(imageLock);
        if (!Inside(index)) return;
        TElementData& element = elements[std::size_t(index)];
        element.Version = ++versions;
        if (image.width() < 1 || image.height() < 1) {
            element.Image = QImage();
            element.Png.reset();
            return;
        }
        element.Image = image;
        element.Width = image.width();
        element.Height = image.height();
        if (element.Queued) return;
        element.Queued = true;
        encodeQueue.push_back(index);
    }
    encodeWanted.notify_one();
}

bool TElementStore::ElementChanged(int index) const {
    std::lock_guard guard(imageLock);
    return Inside(index) && elements[std::size_t(index)].Changed;
}

void TElementStore::SetElementChanged(int index, bool changed) {
    std::lock_guard guard(imageLock);
    if (Inside(index)) elements[std::size_t(index)].Changed = changed;
}

void TElementStore::MarkAllClientsReset() {
    std::lock_guard guard(imageLock);
    for (TWebClient& client : clients)
        client.ResetMark = true;
}

TElementStore::TWebClient* TElementStore::FindClient(std::uint64_t id) {
    if (id == 0) return nullptr;
    const auto it =
        std::find_if(clients.begin(), clients.end(), [id](const TWebClient& c) { return c.Id == id; });
    return it == clients.end() ? nullptr : &*it;
}

void TElementStore::ForgetStaleClients() {
    const auto limit = std::chrono::milliseconds(2 * std::int64_t(RequestTiming.RefreshInterval()) +
                                                 RequestTiming.AjaxTimeout()) +
                       ClientGrace;
    const Clock::time_point now = Clock::now();
    std::erase_if(clients, [&](const TWebClient& c) { return now - c.LastSeen > limit; });
}

TElementStore::TWebClient& TElementStore::NewClient() {
    ForgetStaleClients();
    if (int(clients.size()) >= MaxClients)
        clients.erase(
            std::min_element(clients.begin(), clients.end(), [](const TWebClient& a, const TWebClient& b) {
                return a.LastSeen < b.LastSeen;
            }));
    TWebClient client;
    // Numbers that a page can hold exactly in a script's number.
    do
        client.Id = clientIds() >> 11;
    while (client.Id == 0 || FindClient(client.Id));
    client.Dirty.assign(elements.size(), false);
    clients.push_back(std::move(client));
    return clients.back();
}

TPageLayout TElementStore::OpenClient(std::uint64_t id) {
    std::lock_guard guard(imageLock);
    TWebClient* client = FindClient(id);
    if (!client) client = &NewClient();
    client->ResetMark = false;
    client->LastSeen = Clock::now();
    TPageLayout layout;
    layout.Client = client->Id;
    layout.StartTime = RequestTiming.StartTime();
    layout.Refresh = RequestTiming.RefreshInterval();
    layout.AjaxTimeout = RequestTiming.AjaxTimeout();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const TElementData& e = elements[i];
        client->Dirty[i] = e.Visible && e.Png;
        if (e.Visible) layout.Items.push_back({std::int32_t(i), e.Left, e.Top, e.Width, e.Height});
    }
    return layout;
}

TPollAnswer TElementStore::Poll(std::uint64_t id) {
    std::lock_guard guard(imageLock);
    TPollAnswer answer;
    TWebClient* client = FindClient(id);
    if (!client) return answer;
    answer.Known = true;
    answer.Reset = client->ResetMark;
    client->LastSeen = Clock::now();
    if (answer.Reset) return answer;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (client->Dirty[i] && elements[i].Visible && elements[i].Png)
            answer.Dirty.push_back(std::int32_t(i));
    return answer;
}

std::shared_ptr<const QByteArray> TElementStore::ElementPng(int index, std::uint64_t id) {
    std::lock_guard guard(imageLock);
    if (!Inside(index)) return nullptr;
    if (TWebClient* client = FindClient(id)) client->Dirty[std::size_t(index)] = false;
    return elements[std::size_t(index)].Png;
}

QImage TElementStore::ElementImage(int index) const {
    std::lock_guard guard(imageLock);
    return Inside(index) ? elements[std::size_t(index)].Image : QImage();
}
