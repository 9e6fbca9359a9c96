#include "webvisu/uServerDataHandling.h"

#include "interfaces/uWebVisuSettings.h"
#include "platform/uLargeBytes.h"
#include "platform/uPaintRecording.h"
#include "platform/uWidgetPicture.h"

#include <QPainter>

#include <algorithm>
#include <ctime>
#include <map>
#include <tuple>
#include <utility>

TRequestTiming RequestTiming;

// A large picture of one look of an element at one grain: the element's look is recorded when it
// is asked for, the main thread draws the recording band by band, the encoder threads deflate each
// band on its own, and the segments go together in order as they come.
struct TBandedPicture {
    TBandedPicture(int index, std::uint64_t look, int grain, QSize size,
                   std::shared_ptr<const TPaintRecording> recording)
        : Index(index), Look(look), Grain(grain), Size(size), Recording(std::move(recording)),
          BandRows(::BandRows(size.width(), TElementStore::BandBytes)),
          Bands((size.height() + BandRows - 1) / BandRows), Png(size.width(), size.height()) {}

    // Bands drawn: the picture shows its look whatever comes meanwhile, and is drawn to its end.
    bool Begun() const { return Next > 0; }
    // Every band drawn; the encoders may still be at work on it.
    bool Drawn() const { return Next >= Size.height(); }

    const int Index;
    const std::uint64_t Look;
    const int Grain;
    const QSize Size;
    // The element's paint commands at its look; played, and let go, on the main thread only: what
    // it holds (pixmaps) is the GUI thread's. Null once the picture is dropped.
    std::shared_ptr<const TPaintRecording> Recording;
    const int BandRows;
    const int Bands;
    // Main thread: the next row to draw, and the picture's row the band beginning there is
    // filtered against.
    int Next = 0;
    QImage Above;
    // Given up, left out or done: bands still to encode are left out.
    bool Dropped = false;
    // The segments encoded before their turn, by band number; the PNG so far and the bands it
    // holds; what both take, counted in the store's held bytes.
    std::map<int, TPngBands::TSegment> Early;
    TPngBands Png;
    int Added = 0;
    qint64 Bytes = 0;
};

namespace {

// A client not seen for this long beyond its page's poll period and time-out is forgotten.
constexpr auto ClientGrace = std::chrono::seconds(30);
// Two polls of a page this far apart show that it keeps polling: less than its shortest poll
// period, more than two requests in a row take.
constexpr auto PollsApart = std::chrono::milliseconds(TWebVisuSettings::MinRefresh / 2);
// A page still watches this long beyond two poll periods and its time-out.
constexpr auto WatchGrace = std::chrono::seconds(1);

qint64 WholeBytes(QSize size) {
    return qint64(size.width()) * size.height() * 4;
}

qint64 PngBytes(const TElementData& element) {
    return element.Png ? element.Png->size() : 0;
}

// Encoder threads: enough that drawing a large picture seldom waits for them, leaving a processor
// to the main thread.
int EncoderCount() {
    return std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 4);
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

TElementStore::TElementStore() : clientIds(std::random_device{}()) {
    for (int i = EncoderCount(); i > 0; --i)
        encoders.emplace_back([this] { Encode(); });
}

TElementStore::~TElementStore() {
    {
        std::lock_guard guard(imageLock);
        stopping = true;
    }
    encodeWanted.notify_all();
    for (std::thread& encoder : encoders)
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
    const std::uint64_t look = queued.PendingLook;
    if (image.isNull()) return;
    ++encoding;
    lock.unlock();
    EncodeAndStore(index, look, image);
    lock.lock();
    --encoding;
}

void TElementStore::EncodeAndStore(int index, std::uint64_t look, const QImage& image) {
    const int side = std::max(image.width(), image.height());
    for (int grain = 1;; grain = std::min(2 * grain, side)) {
        qint64 room = 0;
        {
            std::lock_guard guard(imageLock);
            if (stopping || !Inside(index) || look <= registered ||
                elements[std::size_t(index)].PngLook >= look || look < elements[std::size_t(index)].Since)
                return;
            room = OthersRoom(index) + Spare(index);
        }
        TPngWriter writer(image.width(), image.height(), grain, room);
        writer.AddRows(image);
        QByteArray png = writer.Finish();
        std::lock_guard guard(imageLock);
        if (!png.isNull() && Store(index, look, SharedBytes(std::move(png)), grain)) return;
        if (!Inside(index) || look <= registered) return;
        TElementData& element = elements[std::size_t(index)];
        if (element.PngLook >= look) return;
        // An element of another sheet does not take a coarser picture: it is drawn anew when
        // shown.
        if (!element.Visible) {
            element.Changed = true;
            return;
        }
        // Not even one colour fits: no picture.
        if (grain == side) {
            DropPng(element);
            element.PngLook = look;
            return;
        }
    }
}

void TElementStore::EncodeBand(std::unique_lock<std::mutex>& lock) {
    TBand band = std::move(bands.front());
    bands.pop_front();
    if (!band.Picture->Dropped) {
        const TBandedPicture& picture = *band.Picture;
        ++encoding;
        lock.unlock();
        TPngBands::TSegment segment = TPngBands::Segment(picture.Size.width(), picture.Size.height(),
                                                         picture.Grain, band.Top, band.Rows, band.Above);
        lock.lock();
        --encoding;
        AddSegment(band.Picture, band.Number, std::move(segment));
    }
    bandBytes -= band.Bytes;
    Recycle(std::move(band.Rows));
}

void TElementStore::AddSegment(const TPicture& picture, int number, TPngBands::TSegment segment) {
    if (picture->Dropped) return;
    if (segment.Chunk.isNull()) return Coarser(picture);
    const qint64 bytes = segment.Chunk.size();
    heldBytes += bytes;
    picture->Bytes += bytes;
    picture->Early.emplace(number, std::move(segment));
    for (auto next = picture->Early.find(picture->Added); next != picture->Early.end();
         next = picture->Early.find(picture->Added)) {
        picture->Png.Add(next->second);
        picture->Early.erase(next);
        ++picture->Added;
    }
    if (!MakeRoom(picture->Index, 0)) return Coarser(picture);
    if (picture->Added < picture->Bands) return;
    QByteArray png = picture->Png.Finish();
    DropPicture(picture);
    if (!Store(picture->Index, picture->Look, SharedBytes(std::move(png)), picture->Grain)) Coarser(picture);
}

void TElementStore::Coarser(TPicture picture) {
    std::shared_ptr<const TPaintRecording> recording = picture->Recording;
    DropPicture(picture);
    if (!Inside(picture->Index) || picture->Look <= registered) return;
    TElementData& element = elements[std::size_t(picture->Index)];
    // A newer look is due or under way.
    if (element.Look != picture->Look) return;
    // An element of another sheet does not take a coarser picture: it is drawn anew when shown.
    if (!element.Visible) {
        element.Changed = element.PngLook < element.Look;
        return;
    }
    const int side = std::max(picture->Size.width(), picture->Size.height());
    if (picture->Grain >= side) {
        // Not even one colour fits: no picture.
        DropPng(element);
        element.PngLook = picture->Look;
        return;
    }
    pictures.push_back(std::make_shared<TBandedPicture>(picture->Index, picture->Look,
                                                        std::min(2 * picture->Grain, side), picture->Size,
                                                        std::move(recording)));
}

void TElementStore::DropPicture(TPicture picture) {
    if (picture->Dropped) return;
    picture->Dropped = true;
    heldBytes -= picture->Bytes;
    picture->Bytes = 0;
    picture->Early.clear();
    picture->Png = TPngBands(0, 0);
    std::erase(pictures, picture);
    if (picture->Recording) spentRecordings.push_back(std::move(picture->Recording));
}

void TElementStore::DropPictures(int index, const std::function<bool(const TBandedPicture&)>& which) {
    for (const TPicture& picture : std::vector<TPicture>(pictures))
        if (picture->Index == index && which(*picture)) DropPicture(picture);
}

void TElementStore::DropWork(int index) {
    TElementData& element = elements[std::size_t(index)];
    pendingBytes -= element.Pending.sizeInBytes();
    element.Pending = QImage();
    DropPictures(index, [](const TBandedPicture&) { return true; });
}

TElementStore::TPicture TElementStore::NextPicture() const {
    // An element whose picture is drawn and not yet stored has had its turn.
    const auto Encoding = [this](int index) {
        return std::any_of(pictures.begin(), pictures.end(),
                           [index](const TPicture& p) { return p->Index == index && p->Drawn(); });
    };
    // The element whose last whole picture is oldest first, so that every one gets its turn; of
    // those never drawn, the smallest first, so that a page soon shows most.
    const auto Rank = [&](const TPicture& p) {
        return std::tuple(Encoding(p->Index), elements[std::size_t(p->Index)].Whole,
                          qint64(p->Size.width()) * p->Size.height(), p->Index);
    };
    TPicture best;
    for (const TPicture& picture : pictures) {
        // Drawn to its end and being encoded, or waiting for its sheet to be shown.
        if (picture->Drawn() || !elements[std::size_t(picture->Index)].Visible) continue;
        // A picture begun is drawn to its end first.
        if (picture->Begun()) return picture;
        if (!best || Rank(picture) < Rank(best)) best = picture;
    }
    return best;
}

TElementStore::TBands TElementStore::DrawBands(std::chrono::milliseconds slice) {
    const Clock::time_point end = Clock::now() + slice;
    std::vector<std::shared_ptr<const TPaintRecording>> spent;
    std::unique_lock lock(imageLock);
    // Let go after the lock, here on the main thread.
    spent.swap(spentRecordings);
    for (;;) {
        const TPicture picture = NextPicture();
        if (!picture) {
            // The encoders may yet find a shown element's picture too large: its coarser try is
            // drawn then.
            const bool shownUnderWay =
                std::any_of(pictures.begin(), pictures.end(),
                            [this](const TPicture& p) { return elements[std::size_t(p->Index)].Visible; });
            return shownUnderWay || !bands.empty() || encoding > 0 ? TBands::Waiting : TBands::Idle;
        }
        const QSize size = picture->Size;
        const int top = picture->Next;
        const int rows = std::min(picture->BandRows, size.height() - top);
        const qint64 bytes = qint64(size.width()) * (rows + 1) * 4;
        if (bandBytes > 0 && bandBytes + bytes > MaxBandQueueBytes) return TBands::Waiting;
        QImage band;
        if (!spareBands.empty()) {
            band = std::move(spareBands.back());
            spareBands.pop_back();
        }
        // An encoder may drop the picture meanwhile.
        const std::shared_ptr<const TPaintRecording> recording = picture->Recording;
        lock.unlock();
        if (band.width() != size.width() || band.height() != rows)
            band = QImage(size.width(), rows, QImage::Format_ARGB32_Premultiplied);
        band.fill(Qt::transparent);
        if (!band.isNull()) {
            QPainter painter(&band);
            painter.translate(0, -top);
            recording->Play(painter);
        }
        lock.lock();
        // Dropped meanwhile: too large, its coarser try follows.
        if (picture->Dropped) {
            Recycle(std::move(band));
            continue;
        }
        if (band.isNull()) {
            DropPicture(picture);
            continue;
        }
        const int next = top + rows;
        QImage above = std::exchange(picture->Above, QImage());
        if (const int row = TPngBands::AboveRow(next, picture->Grain); next < size.height() && row >= top)
            picture->Above = band.copy(0, row - top, size.width(), 1);
        else
            picture->Above = above;
        TBand drawn{picture, top / picture->BandRows, top, std::move(band), std::move(above)};
        drawn.Bytes = drawn.Rows.sizeInBytes() + drawn.Above.sizeInBytes();
        bandBytes += drawn.Bytes;
        bands.push_back(std::move(drawn));
        encodeWanted.notify_one();
        picture->Next = next;
        if (Clock::now() >= end) return TBands::Drawing;
    }
}

void TElementStore::Recycle(QImage rows) {
    if (int(spareBands.size()) < MaxSpareBands && !rows.isNull()) spareBands.push_back(std::move(rows));
}

void TElementStore::ClearBands() {
    for (const TBand& band : bands)
        bandBytes -= band.Bytes;
    bands.clear();
    spareBands.clear();
}

void TElementStore::ServerStarted(std::function<void()> letGo) {
    std::lock_guard guard(imageLock);
    pngLetGo = std::move(letGo);
}

void TElementStore::ServerStopped() {
    std::lock_guard guard(imageLock);
    pngLetGo = nullptr;
    clients.clear();
    ++era;
    lastSeen.reset();
    for (int index = 0; index < int(elements.size()); ++index) {
        DropWork(index);
        TElementData& element = elements[std::size_t(index)];
        element.Changed = element.PngLook < element.Look;
    }
    encodeQueue.clear();
    ClearBands();
    spentRecordings.clear();
}

qint64 TElementStore::OthersRoom(int index) const {
    return Budget - heldBytes + PngBytes(elements[std::size_t(index)]);
}

qint64 TElementStore::HiddenBytes(int index) const {
    const TElementData& element = elements[std::size_t(index)];
    if (element.Visible) return 0;
    qint64 bytes = PngBytes(element);
    for (const TPicture& picture : pictures)
        if (picture->Index == index) bytes += picture->Bytes;
    return bytes;
}

qint64 TElementStore::Spare(int index) const {
    if (!elements[std::size_t(index)].Visible) return 0;
    qint64 spare = 0;
    for (int other = 0; other < int(elements.size()); ++other)
        if (other != index) spare += HiddenBytes(other);
    return spare;
}

bool TElementStore::MakeRoom(int index, qint64 extra) {
    const auto Fits = [&] { return heldBytes + extra <= Budget + PngBytes(elements[std::size_t(index)]); };
    if (Fits()) return true;
    if (!elements[std::size_t(index)].Visible) return false;
    std::vector<int> hidden;
    for (int other = 0; other < int(elements.size()); ++other)
        if (other != index && HiddenBytes(other) > 0) hidden.push_back(other);
    std::sort(hidden.begin(), hidden.end(), [this](int a, int b) {
        return elements[std::size_t(a)].Shown < elements[std::size_t(b)].Shown;
    });
    for (int other : hidden) {
        // Given back: drawn anew when shown again.
        TElementData& element = elements[std::size_t(other)];
        DropWork(other);
        DropPng(element);
        element.PngLook = 0;
        element.Changed = true;
        if (Fits()) return true;
    }
    return false;
}

bool TElementStore::Store(int index, std::uint64_t look, std::shared_ptr<const QByteArray> png, int grain) {
    // Drawn before the elements were registered anew, older than the PNG, or of what the element
    // showed before: not shown.
    if (!Inside(index) || look <= registered || look <= elements[std::size_t(index)].PngLook ||
        look < elements[std::size_t(index)].Since)
        return true;
    if (!MakeRoom(index, png->size())) return false;
    TElementData& element = elements[std::size_t(index)];
    DropPng(element);
    heldBytes += png->size();
    element.Png = std::move(png);
    element.PngLook = look;
    element.Grain = grain;
    element.Whole = Clock::now();
    element.Number = ++numbers;
    for (TWebClient& client : clients)
        client.Dirty[std::size_t(index)] = true;
    return true;
}

void TElementStore::DropPng(TElementData& element) {
    if (element.Png) {
        heldBytes -= element.Png->size();
        // Answers still send it: it is theirs alone now.
        if (element.Png.use_count() > 1 && pngLetGo) pngLetGo();
    }
    element.Png.reset();
    element.Grain = 1;
}

void TElementStore::SetElementDataCount(int n) {
    std::lock_guard guard(imageLock);
    for (const TPicture& picture : std::vector<TPicture>(pictures))
        DropPicture(picture);
    elements.clear();
    clients.clear();
    ++era;
    lastSeen.reset();
    encodeQueue.clear();
    pendingBytes = 0;
    ClearBands();
    spentRecordings.clear();
    heldBytes = 0;
    registered = looks;
    if (n >= 1) elements.resize(std::size_t(n));
}

int TElementStore::ElementCount() const {
    std::lock_guard guard(imageLock);
    return int(elements.size());
}

void TElementStore::SetElementVisible(int index, bool visible) {
    std::lock_guard guard(imageLock);
    if (Inside(index)) Show(elements[std::size_t(index)], visible);
}

void TElementStore::Show(TElementData& element, bool visible) {
    if (element.Visible == visible) return;
    element.Visible = visible;
    element.Shown = Clock::now();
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

void TElementStore::NewLook(int index) {
    std::lock_guard guard(imageLock);
    if (!Inside(index)) return;
    TElementData& element = elements[std::size_t(index)];
    element.Look = ++looks;
    element.Changed = true;
    // A picture waiting for its sheet would show an old look there: the new one is asked for when
    // the sheet is shown.
    if (!element.Visible) DropPictures(index, [](const TBandedPicture& p) { return !p.Drawn(); });
}

void TElementStore::ShowSheet(QSize size, const std::vector<bool>& visible) {
    std::lock_guard guard(imageLock);
    if (elements.empty()) return;
    TElementData& sheet = elements[0];
    if (!size.isEmpty()) {
        sheet.Width = size.width();
        sheet.Height = size.height();
    }
    sheet.Look = ++looks;
    sheet.Since = sheet.Look;
    sheet.Changed = true;
    DropWork(0);
    DropPng(sheet);
    for (std::size_t k = 1; k < elements.size(); ++k)
        Show(elements[k], k < visible.size() && visible[k]);
    ResetClients();
}

bool TElementStore::SetElementPicture(int index, QSize size, const TPictureDraw& draw) {
    std::uint64_t look = 0;
    const bool whole = WholeBytes(size) <= MaxWholeBytes;
    {
        std::lock_guard guard(imageLock);
        if (!Inside(index)) return true;
        TElementData& element = elements[std::size_t(index)];
        if (!size.isEmpty() && whole &&
            pendingBytes - element.Pending.sizeInBytes() + WholeBytes(size) > MaxPendingBytes)
            return false;
        look = element.Look;
        element.Changed = false;
        if (size.isEmpty()) {
            DropWork(index);
            DropPng(element);
            element.PngLook = look;
            return true;
        }
        // A large picture begun is drawn to its end, showing its look; one not begun gives way.
        DropPictures(index, [](const TBandedPicture& p) { return !p.Begun(); });
        pendingBytes -= element.Pending.sizeInBytes();
        element.Pending = QImage();
        element.Width = size.width();
        element.Height = size.height();
        // Counted at once, so that the queue's memory stays bounded.
        if (whole) pendingBytes += WholeBytes(size);
    }
    if (!whole) {
        // The look now, whatever the element shows while its bands are drawn.
        auto recording = std::make_shared<TPaintRecording>(size);
        {
            QPainter painter(recording.get());
            draw(painter);
        }
        std::lock_guard guard(imageLock);
        pictures.push_back(std::make_shared<TBandedPicture>(index, look, 1, size, std::move(recording)));
        return true;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!image.isNull()) {
        QPainter painter(&image);
        draw(painter);
    }
    {
        std::lock_guard guard(imageLock);
        if (!Inside(index) || look <= registered) {
            pendingBytes = std::max<qint64>(pendingBytes - WholeBytes(size), 0);
            return true;
        }
        TElementData& element = elements[std::size_t(index)];
        // The count taken above now stands for the picture itself: the same, or nothing when the
        // picture could not be allocated (a null image).
        pendingBytes -= WholeBytes(size) - image.sizeInBytes();
        element.Pending = std::move(image);
        element.PendingLook = look;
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

std::vector<int> TElementStore::ChangedElements() const {
    std::lock_guard guard(imageLock);
    std::vector<int> changed;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].Visible && elements[i].Changed) changed.push_back(int(i));
    return changed;
}

void TElementStore::ResetClients() {
    ++era;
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
    // The one that goes: one whose page never polled, else one whose page polled only once, else
    // any; the least recently seen. So a new page always gets a client, and the pages that keep
    // polling keep theirs whatever the number of pages that lay themselves out.
    const auto Rank = [](const TWebClient& c) {
        return std::tuple(c.KeepsPolling, c.FirstPolled.has_value(), c.LastSeen);
    };
    if (int(clients.size()) >= MaxClients)
        clients.erase(
            std::min_element(clients.begin(), clients.end(),
                             [&](const TWebClient& a, const TWebClient& b) { return Rank(a) < Rank(b); }));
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
    client->LaidOut = client->LastSeen;
    lastSeen = client->LastSeen;
    TPageLayout layout;
    layout.Client = client->Id;
    layout.Place = {era, looks, StoreMs(client->LaidOut)};
    layout.StartTime = RequestTiming.StartTime();
    layout.Refresh = RequestTiming.RefreshInterval();
    layout.AjaxTimeout = RequestTiming.AjaxTimeout();
    client->Looks.resize(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const TElementData& e = elements[i];
        client->Dirty[i] = e.Visible && e.Png;
        client->Looks[i] = e.Look;
        if (e.Visible) layout.Items.push_back({std::int32_t(i), e.Left, e.Top, e.Width, e.Height});
    }
    return layout;
}

void TElementStore::Polled(TWebClient& client, Clock::time_point now) {
    client.LastSeen = now;
    if (!client.FirstPolled)
        client.FirstPolled = now;
    else if (now - *client.FirstPolled >= PollsApart)
        client.KeepsPolling = true;
}

TPollAnswer TElementStore::Poll(std::uint64_t id) {
    std::lock_guard guard(imageLock);
    TPollAnswer answer;
    TWebClient* client = FindClient(id);
    if (!client) return answer;
    answer.Known = true;
    answer.Reset = client->ResetMark;
    Polled(*client, Clock::now());
    lastSeen = client->LastSeen;
    if (answer.Reset) return answer;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (client->Dirty[i] && elements[i].Visible && ShownTo(*client, int(i)))
            answer.Dirty.push_back(std::int32_t(i));
    return answer;
}

TPollAnswer TElementStore::Poll(std::uint64_t id, const TPagePlace& place, std::uint64_t had) {
    std::lock_guard guard(imageLock);
    const Clock::time_point now = Clock::now();
    TPollAnswer answer;
    answer.Known = true;
    TWebClient* client = FindClient(id);
    if (client) Polled(*client, now);
    lastSeen = now;
    if (!Fits(place, now) || had > numbers) {
        answer.Reset = true;
        return answer;
    }
    // A picture the page may not be offered yet stays above what it has.
    answer.Upto = numbers;
    const Clock::time_point laidOut = PlaceTime(place);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const TElementData& element = elements[i];
        if (!element.Visible || !element.Png || element.Number <= had) continue;
        if (Offered(int(i), LayoutLook(int(i), client, place), laidOut, now)) {
            answer.Dirty.push_back(std::int32_t(i));
            answer.Numbers.push_back(element.Number);
            answer.Pngs.push_back(element.Png);
        } else {
            answer.Upto = std::min(answer.Upto, element.Number - 1);
        }
    }
    return answer;
}

bool TElementStore::ShownTo(const TWebClient& client, int index) const {
    const std::size_t i = std::size_t(index);
    return Offered(index, i < client.Looks.size() ? client.Looks[i] : elements[i].Since, client.LaidOut,
                   Clock::now());
}

bool TElementStore::Offered(int index, std::uint64_t layoutLook, Clock::time_point laidOut,
                            Clock::time_point now) const {
    const TElementData& element = elements[std::size_t(index)];
    return element.Png && layoutLook >= element.Since && element.PngLook >= element.Since &&
           (element.PngLook >= layoutLook || now - laidOut >= LateWait);
}

std::uint64_t TElementStore::LayoutLook(int index, const TWebClient* client, const TPagePlace& place) const {
    const std::size_t i = std::size_t(index);
    if (client && StoreMs(client->LaidOut) == place.LaidOutMs && i < client->Looks.size())
        return client->Looks[i];
    // Its look then was neither newer than its look now nor than the looks counted then.
    return std::min(elements[i].Look, place.Looks);
}

bool TElementStore::Fits(const TPagePlace& place, Clock::time_point now) const {
    return place.Era == era && place.Looks <= looks && place.LaidOutMs <= StoreMs(now);
}

std::shared_ptr<const QByteArray> TElementStore::ElementPng(int index, std::uint64_t id,
                                                            const TPagePlace* place) {
    std::lock_guard guard(imageLock);
    // Only what the sheet shown shows is served, whoever asks.
    if (!Inside(index) || !elements[std::size_t(index)].Visible) return nullptr;
    TWebClient* client = FindClient(id);
    if (place) {
        const Clock::time_point now = Clock::now();
        if (!Fits(*place, now) || !Offered(index, LayoutLook(index, client, *place), PlaceTime(*place), now))
            return nullptr;
    } else if (client && !ShownTo(*client, index)) {
        return nullptr;
    }
    if (client) client->Dirty[std::size_t(index)] = false;
    return elements[std::size_t(index)].Png;
}

void TElementStore::OfferAgain(int index, std::uint64_t id, const std::shared_ptr<const QByteArray>& png) {
    std::lock_guard guard(imageLock);
    if (!Inside(index) || elements[std::size_t(index)].Png != png) return;
    if (TWebClient* client = FindClient(id)) client->Dirty[std::size_t(index)] = true;
}

bool TElementStore::Keeps(int index, const std::shared_ptr<const QByteArray>& png) const {
    std::lock_guard guard(imageLock);
    return Inside(index) && elements[std::size_t(index)].Png == png;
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
    return lastSeen && now - *lastSeen <= window;
}

bool TElementStore::Settled() const {
    std::lock_guard guard(imageLock);
    if (!encodeQueue.empty() || encoding > 0 || !bands.empty() ||
        std::any_of(pictures.begin(), pictures.end(),
                    [this](const TPicture& p) { return elements[std::size_t(p->Index)].Visible; }))
        return false;
    return !WatchedNow(Clock::now()) ||
           std::none_of(elements.begin(), elements.end(),
                        [](const TElementData& e) { return e.Visible && e.Changed; });
}

qint64 TElementStore::HeldBytes() const {
    std::lock_guard guard(imageLock);
    return heldBytes;
}
