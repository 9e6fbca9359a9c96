#include "webvisu/uServerDataHandling.h"

#include "interfaces/uWebVisuSettings.h"
#include "platform/uPngWriter.h"
#include "platform/uWidgetPicture.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <tuple>
#include <utility>

TRequestTiming RequestTiming;

namespace {

// A client not seen for this long beyond its page's poll period and time-out is forgotten.
constexpr auto ClientGrace = std::chrono::seconds(30);
// A page still watches this long beyond two poll periods and its time-out.
constexpr auto WatchGrace = std::chrono::seconds(1);
// A newer picture of an element begins its large picture anew only while the one under way was
// asked for less than this ago.
constexpr auto RestartAge = std::chrono::seconds(1);
// How long an element stays unchanged before its newer large picture is begun.
constexpr auto QuietTime = std::chrono::milliseconds(50);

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
        encodeWanted.wait(lock, [this] { return stopping || !encodeQueue.empty() || !bands.empty(); });
        if (stopping) return;
        if (!encodeQueue.empty())
            EncodeWhole(lock);
        else
            EncodeBand(lock);
    }
}

void TElementStore::EncodeWhole(std::unique_lock<std::mutex>& lock) {
    const int index = encodeQueue.front();
    encodeQueue.erase(encodeQueue.begin());
    if (!Inside(index)) return;
    TElementData& queued = elements[std::size_t(index)];
    const QImage image = std::exchange(queued.Pending, QImage());
    pendingBytes -= image.sizeInBytes();
    const std::uint64_t version = queued.Version;
    if (image.isNull()) return;
    encoding = true;
    lock.unlock();
    EncodeAndStore(index, version, image);
    lock.lock();
    encoding = false;
}

void TElementStore::EncodeAndStore(int index, std::uint64_t version, const QImage& image) {
    const int side = std::max(image.width(), image.height());
    for (int grain = 1;; grain = std::min(2 * grain, side)) {
        qint64 room = 0;
        {
            std::lock_guard guard(imageLock);
            if (stopping || !Inside(index) || elements[std::size_t(index)].Version != version) return;
            room = Room(elements[std::size_t(index)]);
        }
        TPngWriter writer(image.width(), image.height(), grain, room);
        writer.AddRows(image);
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

void TElementStore::EncodeBand(std::unique_lock<std::mutex>& lock) {
    TBand band = std::move(bands.front());
    bands.pop_front();
    bandBytes -= band.Rows.sizeInBytes();
    if (openWriter && !Current(openId)) {
        openWriter.reset();
        openId = {};
    }
    if (!Current(band.Id)) return Recycle(std::move(band.Rows));
    if (band.Top == 0) {
        openId = band.Id;
        openWriter = std::make_unique<TPngWriter>(band.Size.width(), band.Size.height(), band.Id.Grain,
                                                  Room(elements[std::size_t(band.Id.Index)]));
    } else if (!openWriter || openId != band.Id) {
        // The picture's first bands were dropped with an older try.
        return Recycle(std::move(band.Rows));
    }
    TPngWriter* writer = openWriter.get();
    encoding = true;
    lock.unlock();
    bool written = writer->AddRows(band.Rows);
    QByteArray png;
    if (written && band.Last) {
        png = writer->Finish();
        written = !png.isNull();
    }
    lock.lock();
    encoding = false;
    Recycle(std::move(band.Rows));
    if (written && !band.Last && Current(band.Id)) return;
    openWriter.reset();
    openId = {};
    if (!Current(band.Id)) return;
    if (written && Store(band.Id.Index, band.Id.Version, std::make_shared<const QByteArray>(std::move(png)),
                         band.Id.Grain))
        elements[std::size_t(band.Id.Index)].Banded = false;
    else
        Coarser(band.Id);
}

bool TElementStore::Current(const TBandedId& id) const {
    if (stopping || !Inside(id.Index)) return false;
    const TElementData& element = elements[std::size_t(id.Index)];
    return element.Banded && element.Visible && element.Version == id.Version &&
           element.BandGrain == id.Grain;
}

void TElementStore::Coarser(const TBandedId& id) {
    TElementData& element = elements[std::size_t(id.Index)];
    const int side = std::max(element.Width, element.Height);
    if (id.Grain >= side) {
        // Not even one colour fits: no picture.
        element.Banded = false;
        return DropPng(element);
    }
    element.BandGrain = std::min(2 * id.Grain, side);
    if (std::none_of(bandJobs.begin(), bandJobs.end(),
                     [&](const TBandJob& job) { return job.Index == id.Index; }))
        bandJobs.push_back({id.Index});
}

std::optional<std::size_t> TElementStore::NextBandJob(bool& waiting) {
    std::erase_if(bandJobs, [this](const TBandJob& job) {
        return !Inside(job.Index) || !elements[std::size_t(job.Index)].Banded ||
               !elements[std::size_t(job.Index)].Visible;
    });
    const auto Newest = [this](const TBandJob& job) {
        const TElementData& element = elements[std::size_t(job.Index)];
        return TBandedId{job.Index, element.Version, element.BandGrain};
    };
    // A picture begun is drawn to its end first: the encoder writes one picture at a time.
    for (std::size_t at = 0; at < bandJobs.size(); ++at)
        if (bandJobs[at].Top > 0 && bandJobs[at].Id == Newest(bandJobs[at])) return at;
    const Clock::time_point now = Clock::now();
    for (std::size_t at = 0; at < bandJobs.size(); ++at) {
        TBandJob& job = bandJobs[at];
        const TElementData& element = elements[std::size_t(job.Index)];
        if (job.Id != Newest(job)) {
            // A newer picture begins once its element has been quiet for a moment, so that one
            // changing fast is not drawn in vain again and again.
            if (now - element.Begun < QuietTime && now - element.Asked < RestartAge) {
                waiting = true;
                continue;
            }
            // A newer picture, or a coarser try, begins at the top.
            job.Id = Newest(job);
            job.Top = 0;
        }
        return at;
    }
    return std::nullopt;
}

TElementStore::TBands TElementStore::DrawBands(std::chrono::milliseconds slice) {
    const Clock::time_point end = Clock::now() + slice;
    std::unique_lock lock(imageLock);
    for (;;) {
        bool waiting = false;
        const std::optional<std::size_t> at = NextBandJob(waiting);
        if (!at) return waiting || !bands.empty() || openWriter ? TBands::Waiting : TBands::Idle;
        const TBandJob job = bandJobs[*at];
        const TElementData& element = elements[std::size_t(job.Index)];
        const QSize size(element.Width, element.Height);
        const int rows = std::min(BandRows(size.width(), BandBytes), size.height() - job.Top);
        if (bandBytes > 0 && bandBytes + qint64(size.width()) * rows * 4 > MaxBandQueueBytes)
            return TBands::Waiting;
        const TPictureDraw draw = element.Draw;
        QImage band;
        if (!spareBands.empty()) {
            band = std::move(spareBands.back());
            spareBands.pop_back();
        }
        lock.unlock();
        if (band.width() != size.width() || band.height() != rows)
            band = QImage(size.width(), rows, QImage::Format_ARGB32_Premultiplied);
        band.fill(Qt::transparent);
        if (!band.isNull()) draw(band, QPoint(0, job.Top));
        lock.lock();
        // The encoder may have asked for a coarser try meanwhile; the job stays at its place,
        // as only the main thread takes jobs away.
        if (!Current(job.Id)) continue;
        if (band.isNull()) {
            DropWork(elements[std::size_t(job.Index)]);
            continue;
        }
        const bool last = job.Top + rows >= size.height();
        bandBytes += band.sizeInBytes();
        bands.push_back({job.Id, size, job.Top, last, std::move(band)});
        encodeWanted.notify_one();
        if (last)
            bandJobs.erase(bandJobs.begin() + std::ptrdiff_t(*at));
        else
            bandJobs[*at].Top = job.Top + rows;
        if (Clock::now() >= end) return TBands::Drawing;
    }
}

void TElementStore::Recycle(QImage rows) {
    if (int(spareBands.size()) < MaxSpareBands && !rows.isNull()) spareBands.push_back(std::move(rows));
}

void TElementStore::ServerStopped() {
    std::lock_guard guard(imageLock);
    clients.clear();
    for (TElementData& element : elements)
        DropWork(element);
    encodeQueue.clear();
    bandJobs.clear();
    bands.clear();
    bandBytes = 0;
    spareBands.clear();
}

void TElementStore::DropWork(TElementData& element) {
    pendingBytes -= element.Pending.sizeInBytes();
    element.Pending = QImage();
    element.Banded = false;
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
    bandJobs.clear();
    bands.clear();
    bandBytes = 0;
    spareBands.clear();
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
    if (visible) {
        element.Changed = true;
    } else {
        DropWork(element);
        DropPng(element);
    }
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

void TElementStore::SetElementSize(int index, QSize size) {
    std::lock_guard guard(imageLock);
    if (!Inside(index) || size.isEmpty()) return;
    elements[std::size_t(index)].Width = size.width();
    elements[std::size_t(index)].Height = size.height();
}

bool TElementStore::SetElementPicture(int index, QSize size, const TPictureDraw& draw) {
    std::uint64_t version = 0;
    {
        std::lock_guard guard(imageLock);
        if (!Inside(index)) return true;
        TElementData& element = elements[std::size_t(index)];
        const bool whole = WholeBytes(size) <= MaxWholeBytes;
        const Clock::time_point now = Clock::now();
        if (!size.isEmpty() &&
            (whole ? pendingBytes - element.Pending.sizeInBytes() + WholeBytes(size) > MaxPendingBytes
                   : element.Banded && now - element.Asked >= RestartAge))
            return false;
        element.Version = version = ++versions;
        const bool banded = element.Banded;
        DropWork(element);
        if (size.isEmpty()) {
            DropPng(element);
            return true;
        }
        element.Width = size.width();
        element.Height = size.height();
        if (!whole) {
            // A picture begun anew keeps the time the one it replaces was asked for.
            if (!banded) element.Asked = now;
            element.Begun = now;
            element.Banded = true;
            element.BandGrain = 1;
            element.Draw = draw;
            if (std::none_of(bandJobs.begin(), bandJobs.end(),
                             [index](const TBandJob& job) { return job.Index == index; }))
                bandJobs.push_back({index});
            return true;
        }
        // Counted at once, so that the queue's memory stays bounded.
        pendingBytes += WholeBytes(size);
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    draw(image, QPoint(0, 0));
    {
        std::lock_guard guard(imageLock);
        if (!Inside(index) || elements[std::size_t(index)].Version != version) {
            pendingBytes = std::max<qint64>(pendingBytes - WholeBytes(size), 0);
            return true;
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
    return true;
}

bool TElementStore::ElementChanged(int index) const {
    std::lock_guard guard(imageLock);
    return Inside(index) && elements[std::size_t(index)].Changed;
}

void TElementStore::SetElementChanged(int index, bool changed) {
    std::lock_guard guard(imageLock);
    if (Inside(index)) elements[std::size_t(index)].Changed = changed;
}

std::vector<int> TElementStore::ChangedElements() const {
    std::lock_guard guard(imageLock);
    std::vector<int> changed;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].Visible && elements[i].Changed) changed.push_back(int(i));
    return changed;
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
    // The one that goes: one whose page never polled, else any; the least recently seen.
    if (int(clients.size()) >= MaxClients)
        clients.erase(
            std::min_element(clients.begin(), clients.end(), [](const TWebClient& a, const TWebClient& b) {
                return std::tie(a.Polled, a.LastSeen) < std::tie(b.Polled, b.LastSeen);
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
    client->Polled = true;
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

void TElementStore::OfferAgain(int index, std::uint64_t id, const std::shared_ptr<const QByteArray>& png) {
    std::lock_guard guard(imageLock);
    if (!Inside(index) || elements[std::size_t(index)].Png != png) return;
    if (TWebClient* client = FindClient(id)) client->Dirty[std::size_t(index)] = true;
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

bool TElementStore::Watched() const {
    std::lock_guard guard(imageLock);
    return WatchedNow(Clock::now());
}

bool TElementStore::WatchedNow(Clock::time_point now) const {
    const auto window = std::chrono::milliseconds(2 * std::int64_t(RequestTiming.RefreshInterval()) +
                                                  RequestTiming.AjaxTimeout()) +
                        WatchGrace;
    return std::any_of(clients.begin(), clients.end(),
                       [&](const TWebClient& c) { return now - c.LastSeen <= window; });
}

bool TElementStore::Settled() const {
    std::lock_guard guard(imageLock);
    if (!encodeQueue.empty() || encoding || !bandJobs.empty() || !bands.empty() || openWriter) return false;
    return !WatchedNow(Clock::now()) ||
           std::none_of(elements.begin(), elements.end(),
                        [](const TElementData& e) { return e.Visible && e.Changed; });
}

qint64 TElementStore::HeldBytes() const {
    std::lock_guard guard(imageLock);
    return heldBytes;
}
