#pragma once

#include <QByteArray>
#include <QImage>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

class TElementStore;

// The record of one browser connection: through it a request handler finds the store.
class TClientThreadData {
public:
    explicit TClientThreadData(TElementStore& store) : Store(store) {}

    TElementStore& Store;
    // The connection has ended.
    std::atomic<bool> Finished{false};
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

// One served element: where it lies on its sheet and its last picture. Element 0 is the
// background of the sheet shown.
struct TElementData {
    // The element lies on the sheet shown.
    bool Visible = true;
    // A new picture is due; set and cleared on the main thread.
    bool Changed = false;
    QImage Image;
    // The picture as PNG, made by the first request after each new picture.
    std::shared_ptr<const QByteArray> Png;
    // Counts the pictures, so that a PNG made meanwhile is not kept for a newer picture.
    std::uint64_t Version = 0;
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
// elements, and clears an element's flag by fetching its picture; a new picture raises the flag
// in every client. Clients that stop polling are forgotten after a while, and at most MaxClients
// are kept, so the memory held does not grow with the browsers that come and go.
//
// Threads: the main thread registers and renders elements; the connection threads read. Every
// field is guarded by the image lock; PNGs are made outside it.
class TElementStore {
public:
    static constexpr int MaxClients = 256;

    TElementStore();

    // Main thread.
    void ClearElementData();
    // n elements, each visible, without picture; every client is forgotten.
    void SetElementDataCount(int n);
    int ElementCount() const;
    // A change to visible asks for a new picture.
    void SetElementVisible(int index, bool visible);
    bool ElementVisible(int index) const;
    void SetElementPosition(int index, std::int32_t left, std::int32_t top);
    // An empty picture empties the element's picture and keeps its size; every client gets the
    // element's dirty flag.
    void SetElementImage(int index, const QImage& image);
    bool ElementChanged(int index) const;
    void SetElementChanged(int index, bool changed);
    // Every page lays itself out anew at its next poll.
    void MarkAllClientsReset();
    int ClientCount() const;

    // Connection threads. A client number that is 0 or not known opens a new client; a known
    // one is reset. Either way every shown element is dirty for it.
    TPageLayout OpenClient(std::uint64_t client);
    TPollAnswer Poll(std::uint64_t client);
    // The element's picture as PNG, null when there is none; clears the client's dirty flag.
    std::shared_ptr<const QByteArray> ElementPng(int index, std::uint64_t client);

    // The element's picture as it was last set.
    QImage ElementImage(int index) const;

private:
    using Clock = std::chrono::steady_clock;

    struct TWebClient {
        std::uint64_t Id = 0;
        std::vector<char> Dirty;
        bool ResetMark = false;
        Clock::time_point LastSeen;
    };

    bool Inside(int index) const { return index >= 0 && index < int(elements.size()); }
    TWebClient* FindClient(std::uint64_t id);
    TWebClient& NewClient();
    // Forgets the clients not seen for longer than a page's poll could take.
    void ForgetStaleClients();

    mutable std::mutex imageLock;
    std::vector<TElementData> elements;
    std::vector<TWebClient> clients;
    std::uint64_t versions = 0;
    std::mt19937_64 clientIds;
};
