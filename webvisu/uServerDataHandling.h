#pragma once

#include "platform/uPngWriter.h"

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

class QPainter;
class TElementStore;
class TPaintRecording;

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

// Paints the element as it looks now onto the painter, in the picture's coordinates. Main thread.
using TPictureDraw = std::function<void(QPainter& painter)>;

// A large picture under way; the store's own.
struct TBandedPicture;

// One served element: where it lies on its sheet and its picture. Element 0 is the background
// of the sheet shown.
struct TElementData {
    // The element lies on the sheet shown.
    bool Visible = true;
    // A picture of the element's look is due; raised by a new look, cleared once one is asked for.
    bool Changed = false;
    // The element's look: a number that grows with every change of what it shows (numbers grow
    // over all elements, so that none stands for two looks). Shown is when the element was last on
    // the sheet shown (while there: when it came).
    std::uint64_t Look = 0;
    std::chrono::steady_clock::time_point Shown;
    // The newest small picture while it waits for an encoder thread, and its look; released once
    // encoded.
    QImage Pending;
    std::uint64_t PendingLook = 0;
    // The look from which on the element shows what it shows now (element 0: the sheet shown); no
    // picture of an older look is stored any more.
    std::uint64_t Since = 0;
    // The newest whole PNG and the look it shows (0: none); null when there is none, or when the
    // picture was emptied or left out. Its pixels stand in blocks of Grain x Grain (1: the
    // picture as drawn). Whole is when it was stored, Number its place among the PNGs of all
    // elements in the order they were stored.
    std::shared_ptr<const QByteArray> Png;
    std::uint64_t PngLook = 0;
    std::uint64_t Number = 0;
    int Grain = 1;
    std::chrono::steady_clock::time_point Whole;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// Where a page laid itself out, as its layout names it and its polls tell it back: the store's
// era and count of looks then, and when it was (ms of the store's clock).
struct TPagePlace {
    std::uint64_t Era = 0;
    std::uint64_t Looks = 0;
    std::uint64_t LaidOutMs = 0;
};

// What a browser page lays out: its client number and place, the server's start and refresh
// settings, and the shown elements, background first, each as index, left, top, width and height.
struct TPageLayout {
    struct TItem {
        std::int32_t Index, Left, Top, Width, Height;
    };
    std::uint64_t Client = 0;
    TPagePlace Place;
    std::int64_t StartTime = 0;
    std::int32_t Refresh = 0;
    std::int32_t AjaxTimeout = 0;
    std::vector<TItem> Items;
};

// What a page's poll learns: whether its client number (or place) is known, whether it must lay
// its page out anew (the sheet shown changed), and which shown pictures are new for it. A page
// that tells its place learns their numbers too, and up to which number it then has every picture
// it may be offered (Upto), and is handed the PNGs they number, taken together with the numbers.
struct TPollAnswer {
    bool Known = false;
    bool Reset = false;
    std::vector<std::int32_t> Dirty;
    std::vector<std::uint64_t> Numbers;
    std::vector<std::shared_ptr<const QByteArray>> Pngs;
    std::uint64_t Upto = 0;
};

// The pictures the web visualisation serves, one per element, and per browser page ("client")
// a dirty flag per element. A page opens a client when it lays itself out, polls for its dirty
// elements, and clears an element's flag by fetching its picture. Once a new picture is a PNG the
// flag rises in every client. A page is offered a picture older than the element's look when it
// laid itself out only when none of that look or a newer one is ready within LateWait: then the
// newest there is, and the newer one once it is stored; never a picture of anything other than
// what it laid itself out for (element 0: of another sheet). Clients that stop polling are forgotten
// after a while, and at most MaxClients are kept: those whose pages keep polling first, then those
// that polled, then those that never polled, so the memory held does not grow with the browsers
// that come and go, nor can a flood of layouts, polling once or not at all, push out the pages that
// watch. A store that no page has polled for a while is not watched: its pictures are then not
// worth drawing.
//
// A page's client can still be pushed out by peers that act as pages do. So a page tells at each
// poll what it shows: its place (the store's era and count of looks when it laid itself out, and
// when that was) and the number up to which it has every picture it was offered (PNGs are numbered
// in the order they are stored). Such a poll is answered from these alone, whether its client is
// kept or not: the client only makes the first LateWait exact, where without it an element that
// changed since the layout waits for a picture newer than the layout. Every page must lay itself
// out anew (a new era) when another sheet is shown, the elements are registered anew, or the
// server stops.
//
// Every picture shows one look of its element. Small pictures are drawn whole at once. Of a large
// one the element's paint commands are recorded when it is asked for, and the recording is drawn
// band by band: a new look meanwhile changes nothing in it. A large picture begun is drawn to its
// end and stored; the newest look asked for meanwhile is begun after it, so an element that keeps
// changing reaches the pages whole once per drawing time.
//
// Memory: only the PNGs are kept, together at most Budget bytes with the encoded parts of the
// large pictures under way; a picture is never held whole while it is drawn larger than
// MaxWholeBytes, the pictures waiting for the encoder threads take at most MaxPendingBytes
// together, the bands drawn and not yet encoded at most MaxBandQueueBytes, and at most
// MaxSpareBands bands are kept for reuse; the recordings of the large pictures under way, a few
// an element, hold paint commands and share the pixmaps painted. The elements of other sheets keep their
// PNGs, and their large pictures under way wait, until a shown element needs the room: then those shown
// longest ago give theirs back first. A PNG that does not fit into what the budget leaves is made coarser
// (TPngWriter's grain: blocks of 2, 4, 8 ... pixels, the finest that fits), so the browser still
// sees the whole element at its size; when not even one colour fits, the element has no picture
// and the browser shows the sheet there.
//
// Threads: the main thread registers elements, counts their looks, draws the small pictures whole,
// records the large ones and draws them a band at a time (DrawBands, a slice at a time between
// its events), those whose last whole picture is oldest first; the encoder threads encode them, the small
// ones first so that none waits behind a large one, and the bands of a large picture each on its own, several
// at once; the connection threads only read. Every field is guarded by the image lock; drawing and
// encoding run outside it.
class TElementStore {
public:
    static constexpr int MaxClients = 256;
    static constexpr auto LateWait = std::chrono::seconds(2);
    static constexpr qint64 MaxWholeBytes = 4 << 20;
    static constexpr qint64 MaxPendingBytes = 32 << 20;
    // A band of a large picture, so that drawing one takes the main thread a few milliseconds.
    static constexpr qint64 BandBytes = 1 << 20;
    static constexpr qint64 MaxBandQueueBytes = 8 << 20;
    // Bands the encoders are done with, kept for the next ones: fresh memory costs the main thread
    // more to fill than drawing does.
    static constexpr int MaxSpareBands = 4;
    // The most the PNGs of all elements may take.
    static inline qint64 Budget = qint64(256) << 20;

    // What DrawBands leaves: nothing under way, bands left to draw at once, or the encoders to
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
    // An element on another sheet keeps its PNG while the budget allows, and its large picture
    // under way waits for it to be shown again.
    void SetElementVisible(int index, bool visible);
    bool ElementVisible(int index) const;
    void SetElementPosition(int index, std::int32_t left, std::int32_t top);
    // The size a page lays the element out at until its picture says otherwise.
    void SetElementSize(int index, QSize size);
    // The element looks different now, or is to be drawn anew: a picture of its new look is due.
    // A large picture of an element on another sheet under way is dropped.
    void NewLook(int index);
    // Another sheet is shown, of the size given: element 0 shows it now (a new look, and its PNG
    // and the pictures under way of the sheet before are dropped), the instruments' visible flags
    // are as given, and every page lays itself out anew, all in one step, so that no request sees
    // the sheets half switched.
    void ShowSheet(QSize size, const std::vector<bool>& visible);
    // The element's picture at its look, of the given size, as draw paints it: a small one drawn
    // whole now and handed to the encoder threads, a large one recorded now and drawn by DrawBands
    // once one begun of the element is drawn, in place of one not begun. An empty size empties the
    // element's picture and keeps its size. False when it is not taken now (no room in the
    // encoders' queue): ask again later.
    bool SetElementPicture(int index, QSize size, const TPictureDraw& draw);
    // Draws bands of the large pictures under way of the shown elements, while the encoders have
    // room for them, for about the time given.
    TBands DrawBands(std::chrono::milliseconds slice);
    // The server started: told whenever the store lets go of a PNG that answers still send, so that
    // it counts them against its budget at once. Called under the store's lock.
    void ServerStarted(std::function<void()> letGo);
    // The server stopped: every picture waiting or under way is dropped and every client is
    // forgotten, as no page can watch any more; the PNGs stay.
    void ServerStopped();
    bool ElementChanged(int index) const;
    // The shown elements whose changed flag is set, in index order.
    std::vector<int> ChangedElements() const;

    // Connection threads. A client number that is 0 or not known opens a new client; a known
    // one is reset. Either way every shown element with a PNG is dirty for it, and the elements'
    // looks now are the oldest it is shown until LateWait has passed; the layout names its place.
    TPageLayout OpenClient(std::uint64_t client);
    // Names the dirty shown elements whose PNG is shown to the client (ShownTo).
    TPollAnswer Poll(std::uint64_t client);
    // The poll of a page at its place that has every picture it was offered up to the number had:
    // names the shown elements whose PNG is newer than that and may be offered to it, with their
    // PNGs, and Upto stays below those that may not be offered yet. Known whatever becomes of its client;
    // Reset when the place is not of this era, or names looks, a time or a number the store has not reached.
    TPollAnswer Poll(std::uint64_t client, const TPagePlace& place, std::uint64_t had);
    // The element's newest PNG, null when there is none, when the element is not on the sheet
    // shown or, for a client, when it is not shown to it, or for a place, when it may not be
    // offered there; clears the client's dirty flag when there is one.
    std::shared_ptr<const QByteArray> ElementPng(int index, std::uint64_t client,
                                                 const TPagePlace* place = nullptr);
    // The answer carrying the PNG did not reach the client's page whole: the element is dirty for
    // it again, unless a newer picture has made it so anyway.
    void OfferAgain(int index, std::uint64_t client, const std::shared_ptr<const QByteArray>& png);
    // The PNG is still the element's newest, which the store keeps until a newer one comes.
    bool Keeps(int index, const std::shared_ptr<const QByteArray>& png) const;

    // A page has polled or laid itself out within its poll period twice and its time-out.
    bool Watched() const;
    // The element's picture as its PNG holds it; null without one.
    QImage ElementPicture(int index) const;
    int ElementGrain(int index) const;
    // What the PNGs of all elements take, with the encoded parts of the pictures under way.
    qint64 HeldBytes() const;
    // No picture waits to be drawn for a page watching, nor to be encoded, nor is under way for a
    // shown element.
    bool Settled() const;

private:
    using Clock = std::chrono::steady_clock;
    using TPicture = std::shared_ptr<TBandedPicture>;

    struct TWebClient {
        std::uint64_t Id = 0;
        std::vector<char> Dirty;
        bool ResetMark = false;
        Clock::time_point LastSeen;
        // When its page first polled; none while it has not.
        std::optional<Clock::time_point> FirstPolled;
        // Its page has polled again a while after its first poll: it keeps polling, as a page
        // that watches does, unlike one that polls once when it lays itself out and never again.
        bool KeepsPolling = false;
        // The elements' looks when the page laid itself out, and when that was.
        std::vector<std::uint64_t> Looks;
        Clock::time_point LaidOut;
    };
    // A band of a large picture drawn: its rows from Top on, and the picture's row they are
    // filtered against.
    struct TBand {
        TPicture Picture;
        int Number;
        int Top;
        QImage Rows;
        QImage Above;
        qint64 Bytes = 0;
    };

    bool Inside(int index) const { return index >= 0 && index < int(elements.size()); }
    // Parts of SetElementVisible and ShowSheet, under the lock.
    void Show(TElementData& element, bool visible);
    void ResetClients();
    TWebClient* FindClient(std::uint64_t id);
    // The element has a PNG that shows its look at the client's layout or a newer one, or the
    // client laid itself out LateWait ago or longer.
    bool ShownTo(const TWebClient& client, int index) const;
    // The element's PNG may be offered to a page that laid itself out at the time given, when the
    // element showed the look given or a newer one: a PNG of what it showed then, of that look or
    // a newer one, or the newest there is once LateWait has passed.
    bool Offered(int index, std::uint64_t layoutLook, Clock::time_point laidOut, Clock::time_point now) const;
    // The look of the element at the place's layout: the client's when it laid itself out there,
    // else one no older.
    std::uint64_t LayoutLook(int index, const TWebClient* client, const TPagePlace& place) const;
    // The place is of this era and names nothing the store has not reached.
    bool Fits(const TPagePlace& place, Clock::time_point now) const;
    Clock::time_point PlaceTime(const TPagePlace& place) const {
        return created + std::chrono::milliseconds(place.LaidOutMs);
    }
    std::uint64_t StoreMs(Clock::time_point at) const {
        return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(at - created).count());
    }
    // The client was seen polling now.
    void Polled(TWebClient& client, Clock::time_point now);
    TWebClient& NewClient();
    // Forgets the clients not seen for longer than a page's poll could take.
    void ForgetStaleClients();
    bool WatchedNow(Clock::time_point now) const;
    // An encoder thread's loop: the small pictures first, oldest request first, then the bands.
    void Encode();
    void EncodeWhole(std::unique_lock<std::mutex>& lock);
    void EncodeBand(std::unique_lock<std::mutex>& lock);
    // Keeps the band's memory for the next band, while there are few; under the lock.
    void Recycle(QImage rows);
    // Drops the bands waiting for the encoders; under the lock.
    void ClearBands();
    // The large picture of a shown element to draw on next; under the lock.
    TPicture NextPicture() const;
    // The picture as PNG, at the finest grain that fits into the budget, stored for the element
    // unless a newer look's is stored meanwhile.
    void EncodeAndStore(int index, std::uint64_t look, const QImage& image);
    // The large picture's segment encoded: put in place, and the PNG stored once whole. Under
    // the lock.
    void AddSegment(const TPicture& picture, int number, TPngBands::TSegment segment);
    // The large picture did not fit: the next coarser try of its look, or no picture when not
    // even one colour fits. Under the lock.
    void Coarser(TPicture picture);
    // Drops the large picture under way: its bands are left out. Under the lock.
    void DropPicture(TPicture picture);
    // Drops the element's large pictures under way that `which` names; under the lock.
    void DropPictures(int index, const std::function<bool(const TBandedPicture&)>& which);
    // Drops the element's pictures waiting or under way; under the lock.
    void DropWork(int index);
    // What the budget leaves for the element's PNG beside the others' PNGs and parts; under the
    // lock.
    qint64 OthersRoom(int index) const;
    // What an element on another sheet holds; 0 for a shown one. Under the lock.
    qint64 HiddenBytes(int index) const;
    // What the elements of other sheets can give back for this element: 0 unless it is shown.
    // Under the lock.
    qint64 Spare(int index) const;
    // Makes room for extra bytes more for the element, within the budget beside its own PNG: the
    // elements of other sheets give back theirs, those shown longest ago first, when it is shown.
    // False when that is not enough. Under the lock.
    bool MakeRoom(int index, qint64 extra);
    // Takes the PNG for the element: false when it does not fit; one older than the element's
    // PNG is taken as done. Under the lock.
    bool Store(int index, std::uint64_t look, std::shared_ptr<const QByteArray> png, int grain);
    void DropPng(TElementData& element);

    mutable std::mutex imageLock;
    std::function<void()> pngLetGo;
    std::condition_variable encodeWanted;
    std::vector<int> encodeQueue;
    qint64 pendingBytes = 0;
    // The large pictures under way: being drawn, waiting for their sheet, or being encoded.
    std::vector<TPicture> pictures;
    std::deque<TBand> bands;
    // The bands drawn and not yet encoded, those being encoded among them.
    qint64 bandBytes = 0;
    std::vector<QImage> spareBands;
    // The recordings of the large pictures dropped, let go by the main thread.
    std::vector<std::shared_ptr<const TPaintRecording>> spentRecordings;
    qint64 heldBytes = 0;
    int encoding = 0;
    bool stopping = false;
    std::vector<TElementData> elements;
    std::vector<TWebClient> clients;
    // Grows whenever every page must lay itself out anew.
    std::uint64_t era = 1;
    // The PNGs stored so far.
    std::uint64_t numbers = 0;
    // The store's clock starts; a page was last seen.
    const Clock::time_point created = Clock::now();
    std::optional<Clock::time_point> lastSeen;
    std::uint64_t looks = 0;
    // The last look counted before the elements were registered: older pictures are left out.
    std::uint64_t registered = 0;
    std::mt19937_64 clientIds;
    std::vector<std::thread> encoders;
};
