#include "webvisu/uServerDataHandling.h"

#include "interfaces/uWebVisuSettings.h"
#include "platform/uPngWriter.h"
#include "platform/uWidgetPicture.h"

#include <algorithm>
#include <ctime>
#include <utility>

TRequestTiming RequestTiming;

namespace {

// A client not seen for this long beyond its page's poll period and time-out is forgotten.
constexpr auto ClientGrace = std::chrono::seconds(30);

qint64 WholeBytes(QSize size) {
    return qint64(size.width()) * size.height() * 4;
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
        const QImage image = std::exchange(queued.Pending, QImage());
        pendingBytes -= image.sizeInBytes();
        const std::uint64_t version = queued.Version;
        if (image.isNull()) continue;
        encoding = true;
        lock.unlock();
        EncodeAndStore(index, version, image.size(), [&image](TPngWriter& writer) { writer.AddRows(image); });
        lock.lock();
        encoding = false;
    }
}

void TElementStore::EncodeAndStore(int index, std::uint64_t version, QSize size,
                                   const std::function<void(TPngWriter&)>& write) {
    const int side = std::max(size.width(), size.height());
    for (int grain = 1;; grain = std::min(2 * grain, side)) {
        qint64 room = 0;
        {
            std::lock_guard guard(imageLock);
            if (!Inside(index) || elements[std::size_t(index)].Version != version) return;
            room = Room(elements[std::size_t(index)]);
        }
        TPngWriter writer(size.width(), size.height(), grain, room);
        write(writer);
        QByteArray png = writer.Finish();
        std::lock_guard guard(imageLock);
        if (!png.isNull() && Store(index, version, std::make_shared<const QByteArray>(std::move(png)), grain))
            return;
        // Not even one colour fits: no picture.
        if (grain == side) {
            if (Inside(index) && elements[std::size_t(index)].Version == version)
                DropPng(elements[std::size_t(index)]);
            return;
        }
    }
}

qint64 TElementStore::Room(const TElementData& element) const {
    return Budget - heldBytes + (element.Png ? element.Png->size() : 0);
}

bool TElementStore::Store(int index, std::uint64_t version, std::shared_ptr<const QByteArray> png,
                          int grain) {
    // A newer picture, or a new registration, has come meanwhile, or the element has left the
    // sheet shown: this one is not shown.
    if (!Inside(index) || elements[std::size_t(index)].Version != version) return true;
    TElementData& element = elements[std::size_t(index)];
    if (!element.Visible) return true;
    if (png->size() > Room(element)) return false;
    DropPng(element);
    heldBytes += png->size();
    element.Png = std::move(png);
    element.Grain = grain;
    for (TWebClient& client : clients)
        client.Dirty[std::size_t(index)] = true;
    return true;
}

void TElementStore::DropPng(TElementData& element) {
    if (element.Png) heldBytes -= element.Png->size();
    element.Png.reset();
    element.Grain = 1;
}

void TElementStore::SetElementDataCount(int n) {
    std::lock_guard guard(imageLock);
    elements.clear();
    clients.clear();
    encodeQueue.clear();
    pendingBytes = 0;
    heldBytes = 0;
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
    if (visible)
        element.Changed = true;
    else
        DropPng(element);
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

void TElementStore::SetElementPicture(int index, QSize size, const TDraw& draw) {
    std::uint64_t version = 0;
    bool whole = false;
    {
        std::lock_guard guard(imageLock);
        if (!Inside(index)) return;
        TElementData& element = elements[std::size_t(index)];
        element.Version = version = ++versions;
        pendingBytes -= element.Pending.sizeInBytes();
        element.Pending = QImage();
        if (size.isEmpty()) {
            DropPng(element);
            return;
        }
        element.Width = size.width();
        element.Height = size.height();
        whole = WholeBytes(size) <= MaxWholeBytes && pendingBytes + WholeBytes(size) <= MaxPendingBytes;
        // Counted at once, so that the queue's memory stays bounded.
        if (whole) pendingBytes += WholeBytes(size);
    }
    if (!whole) {
        // Drawn again for each grain tried: nothing of it is held beyond a band.
        const QRect area(QPoint(0, 0), size);
        return EncodeAndStore(index, version, size, [&](TPngWriter& writer) {
            PaintInBands(area, draw, [&writer](const QImage& band, QPoint) { return writer.AddRows(band); });
        });
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    draw(image, QPoint(0, 0));
    {
        std::lock_guard guard(imageLock);
        if (!Inside(index) || elements[std::size_t(index)].Version != version) {
            pendingBytes = std::max<qint64>(pendingBytes - WholeBytes(size), 0);
            return;
        }
        TElementData& element = elements[std::size_t(index)];
        // The count taken above now stands for the picture itself: the same, or nothing when the
        // picture could not be allocated (a null image).
        pendingBytes -= WholeBytes(size) - image.sizeInBytes();
        element.Pending = std::move(image);
        if (std::find(encodeQueue.begin(), encodeQueue.end(), index) == encodeQueue.end())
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

QImage TElementStore::ElementPicture(int index) const {
    std::shared_ptr<const QByteArray> png;
    {
        std::lock_guard guard(imageLock);
        if (Inside(index)) png = elements[std::size_t(index)].Png;
    }
    return png ? QImage::fromData(*png, "PNG") : QImage();
}

int TElementStore::ElementGrain(int index) const {
    std::lock_guard guard(imageLock);
    return Inside(index) ? elements[std::size_t(index)].Grain : 1;
}

bool TElementStore::Settled() const {
    std::lock_guard guard(imageLock);
    return encodeQueue.empty() && !encoding;
}

qint64 TElementStore::HeldBytes() const {
    std::lock_guard guard(imageLock);
    return heldBytes;
}
