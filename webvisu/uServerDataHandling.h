#pragma once

#include <QByteArray>
#include <QImage>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

class TElementStore;
class TPngWriter;

// The record of one browser connection: through it a request handler finds the store.
class TClientThreadData {
public:
    explicit TClientThreadData(TElementStore& store) : Store(store) {}

    TElementStore& Store;
};

// The refresh settings handed to the browsers and the time the server started (Unix seconds),
// by which a page sees that the server was started anew. Any thread reads them.
class TRequestTiming {
public:
    // Each is kept inside the range of the port's settings.
    void SetRefreshInterval(std::int32_t ms);
    void SetAjaxTimeout(std::int32_t ms);
    // The start time := now.
    void InitRequestTiming();

    std::int32_t RefreshInterval() const { return refresh.load(); }
    std::int32_t AjaxTimeout() const { return ajaxTimeout.load(); }
    std::int64_t StartTime() const { return startTime.load(); }

private:
    std::atomic<std::int32_t> refresh{500};
    std::atomic<std::int32_t> ajaxTimeout{4000};
    std::atomic<std::int64_t> startTime{0};
};

extern TRequestTiming RequestTiming;

// Draws the part of a picture under the band when the band's top-left corner lies at the point
// given, in the picture's coordinates. Main thread.
using TPictureDraw = std::function<void(QImage& band, QPoint from)>;

// One served element: where it lies on its sheet and its picture. Element 0 is the background
// of the sheet shown.
struct TElementData {
    // The element lies on the sheet shown.
    bool Visible = true;
    // A new picture is due; set and cleared on the main thread.
    bool Changed = false;
    // The newest picture's number (numbers grow over all elements).
    std::uint64_t Version = 0;
    // The newest picture while it waits for the encoder thread; released once encoded.
    QImage Pending;
    // The newest picture is a large one under way: drawn band by band at BandGrain on the main
    // thread and encoded band by band on the encoder thread. Asked is when it was asked for,
    // Begun when the newest picture replaced it, Draw how it is drawn.
    bool Banded = false;
    int BandGrain = 1;
    std::chrono::steady_clock::time_point Asked;
    std::chrono::steady_clock::time_point Begun;
    TPictureDraw Draw;
    // The newest picture that is encoded as PNG; while a newer one is encoded it is the one
    // before. Null until the first is encoded, and when the picture was emptied or left out.
    std::shared_ptr<const QByteArray> Png;
    // The PNG's pixels stand in blocks of Grain x Grain (1: the picture as drawn).
    int Grain = 1;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// What a browser page lays out: its client number, the server's start and refresh settings,
// and the shown elements, background first, each as index, left, top, width and height.
struct TPageLayout {
    struct TItem {
        std::int32_t Index, Left, Top, Width, Height;
    };
    std::uint64_t Client = 0;
    std::int64_t StartTime = 0;
    std::int32_t Refresh = 0;
    std::int32_t AjaxTimeout = 0;
    std::vector<TItem> Items;
};

// What a page's poll learns: whether its client number is known, whether it must lay its page
// out anew (the sheet shown changed), and which shown pictures are new for it.
struct TPollAnswer {
    bool Known = false;
    bool Reset = false;
    std::vector<std::int32_t> Dirty;
};

// The pictures the web visualisation serves, one per element, and per browser page ("client")
// a dirty flag per element. A page opens a client when it lays itself out, polls for its dirty
// elements, and clears an element's flag by fetching its picture. Once a new picture is a PNG the
// flag rises in every client. Clients that stop polling are forgotten after a while, and at most
// MaxClients are kept, those whose pages poll before those that never polled, so the memory held
// does not grow with the browsers that come and go, nor can a flood of layouts push out the pages
// that watch. A store that no page has polled for a while is not watched: its pictures are then
// not worth drawing.
//
// Memory: only the PNGs are kept, together at most Budget bytes; a picture is never held whole
// while it is drawn larger than MaxWholeBytes, the pictures waiting for the encoder take at most
// MaxPendingBytes together, the bands waiting for it at most MaxBandQueueBytes, and at most
// MaxSpareBands bands are kept for reuse. A PNG that
// does not fit into what the budget leaves is made coarser (TPngWriter's grain: blocks of 2, 4,
// 8 ... pixels, the finest that fits), so the browser still sees the whole element at its size;
// when not even one colour fits, the element has no picture and the browser shows the sheet
// there. An element that leaves the sheet shown gives its PNG back; it is drawn anew when its
// sheet is shown again.
//
// Threads: the main thread registers elements, draws the small pictures whole and the large ones
// a band at a time (DrawBands, a slice at a time between its events); the encoder thread encodes
// them, the small ones first, so that none waits behind a large one; the connection threads only
// read. A newer picture of an element begins its large picture anew (unless the one under way was
// asked for long ago: then it is finished first, so that an element changing faster than it is
// encoded still gets pictures), and leaving the sheet shown or the server's stop drops it. Every
// field is guarded by the image lock; drawing and encoding run outside it.
class TElementStore {
public:
    static constexpr int MaxClients = 256;
    static constexpr qint64 MaxWholeBytes = 4 << 20;
    static constexpr qint64 MaxPendingBytes = 32 << 20;
    // A band of a large picture, so that drawing one takes the main thread a few milliseconds.
    static constexpr qint64 BandBytes = 1 << 20;
    static constexpr qint64 MaxBandQueueBytes = 8 << 20;
    // Bands the encoder is done with, kept for the next ones: fresh memory costs the main thread
    // more to fill than drawing does.
    static constexpr int MaxSpareBands = 4;
    // The most the PNGs of all elements may take.
    static inline qint64 Budget = qint64(256) << 20;

    // What DrawBands leaves: nothing under way, bands left to draw at once, or the encoder to
    // wait for.
    enum class TBands { Idle, Drawing, Waiting };

    TElementStore();
    ~TElementStore();
    TElementStore(const TElementStore&) = delete;
    TElementStore& operator=(const TElementStore&) = delete;

    // Main thread.
    // n elements, each visible, without picture; every client is forgotten.
    void SetElementDataCount(int n);
    int ElementCount() const;
    // A change to visible asks for a new picture; one to invisible gives the PNG back and drops
    // the picture under way.
    void SetElementVisible(int index, bool visible);
    bool ElementVisible(int index) const;
    void SetElementPosition(int index, std::int32_t left, std::int32_t top);
    // The size a page lays the element out at until its picture says otherwise.
    void SetElementSize(int index, QSize size);
    // The element's new picture, of the given size, as draw draws it: a small one drawn whole now
    // and handed to the encoder thread, a large one drawn by DrawBands. An empty size empties the
    // element's picture and keeps its size. False when it is not taken now (no room in the
    // encoder's queue, or a large picture of the element under way since long): ask again later.
    bool SetElementPicture(int index, QSize size, const TPictureDraw& draw);
    // Draws bands of the large pictures under way, while the encoder has room for them, for
    // about the time given.
    TBands DrawBands(std::chrono::milliseconds slice);
    // The server stopped: every picture waiting or under way is dropped and every client is
    // forgotten, as no page can watch any more; the PNGs stay.
    void ServerStopped();
    bool ElementChanged(int index) const;
    void SetElementChanged(int index, bool changed);
    // The shown elements whose changed flag is set, in index order.
    std::vector<int> ChangedElements() const;
    // Every page lays itself out anew at its next poll.
    void MarkAllClientsReset();

    // Connection threads. A client number that is 0 or not known opens a new client; a known
    // one is reset. Either way every shown element with a PNG is dirty for it.
    TPageLayout OpenClient(std::uint64_t client);
    TPollAnswer Poll(std::uint64_t client);
    // The element's newest PNG, null when there is none; clears the client's dirty flag.
    std::shared_ptr<const QByteArray> ElementPng(int index, std::uint64_t client);
    // The answer carrying the PNG did not reach the client's page whole: the element is dirty for
    // it again, unless a newer picture has made it so anyway.
    void OfferAgain(int index, std::uint64_t client, const std::shared_ptr<const QByteArray>& png);

    // A page has polled or laid itself out within its poll period twice and its time-out.
    bool Watched() const;
    // The element's picture as its PNG holds it; null without one.
    QImage ElementPicture(int index) const;
    int ElementGrain(int index) const;
    // What the PNGs of all elements take.
    qint64 HeldBytes() const;
    // No picture waits to be drawn for a page watching, nor to be encoded, nor is under way.
    bool Settled() const;

private:
    using Clock = std::chrono::steady_clock;

    struct TWebClient {
        std::uint64_t Id = 0;
        std::vector<char> Dirty;
        bool ResetMark = false;
        Clock::time_point LastSeen;
        // Its page has polled: a page that watches, not only one that laid itself out.
        bool Polled = false;
    };
    // One try at a large picture: the element, its picture's number and the grain.
    struct TBandedId {
        int Index = -1;
        std::uint64_t Version = 0;
        int Grain = 1;
        bool operator==(const TBandedId&) const = default;
    };
    // A large picture that the main thread draws: the try it draws and its next row.
    struct TBandJob {
        int Index;
        TBandedId Id = {};
        int Top = 0;
    };
    struct TBand {
        TBandedId Id;
        QSize Size;
        int Top;
        bool Last;
        QImage Rows;
    };

    bool Inside(int index) const { return index >= 0 && index < int(elements.size()); }
    TWebClient* FindClient(std::uint64_t id);
    TWebClient& NewClient();
    // Forgets the clients not seen for longer than a page's poll could take.
    void ForgetStaleClients();
    bool WatchedNow(Clock::time_point now) const;
    // The encoder thread's loop: the small pictures first, oldest request first, then the bands.
    void Encode();
    void EncodeWhole(std::unique_lock<std::mutex>& lock);
    void EncodeBand(std::unique_lock<std::mutex>& lock);
    // Keeps the band's memory for the next band, while there are few; under the lock.
    void Recycle(QImage rows);
    // The place in bandJobs of the first large picture ready to be drawn on; waiting tells that
    // one waits for its element to be quiet. Drops the jobs no longer wanted; under the lock.
    std::optional<std::size_t> NextBandJob(bool& waiting);
    // The picture as PNG, at the finest grain that fits into the budget, stored for the element
    // unless a newer picture came meanwhile.
    void EncodeAndStore(int index, std::uint64_t version, const QImage& image);
    // The try is the element's newest picture, still wanted; under the lock.
    bool Current(const TBandedId& id) const;
    // The try did not fit: the next coarser one, or no picture when not even one colour fits.
    // Under the lock.
    void Coarser(const TBandedId& id);
    // Drops the element's picture waiting or under way; under the lock.
    void DropWork(TElementData& element);
    // What the budget leaves for the element's PNG; under the lock.
    qint64 Room(const TElementData& element) const;
    // Takes the PNG for the element: false when it does not fit (any more); a stale one is taken
    // as done. Under the lock.
    bool Store(int index, std::uint64_t version, std::shared_ptr<const QByteArray> png, int grain);
    void DropPng(TElementData& element);

    mutable std::mutex imageLock;
    std::condition_variable encodeWanted;
    std::vector<int> encodeQueue;
    qint64 pendingBytes = 0;
    std::deque<TBandJob> bandJobs;
    std::deque<TBand> bands;
    qint64 bandBytes = 0;
    std::vector<QImage> spareBands;
    // The large picture whose bands the encoder writes.
    TBandedId openId;
    std::unique_ptr<TPngWriter> openWriter;
    qint64 heldBytes = 0;
    bool encoding = false;
    bool stopping = false;
    std::vector<TElementData> elements;
    std::vector<TWebClient> clients;
    std::uint64_t versions = 0;
    std::mt19937_64 clientIds;
    std::thread encoder;
};
