#include "webvisu/uHTTPGUIRequest.h"

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "webvisu/uLCLGUIServer.h"
#include "webvisu/uServerDataHandling.h"
#include "webvisu/uWebVisuPage.h"
#include "webvisu/uWebVisuPictures.h"

#include <cstdint>
#include <optional>
#include <string_view>

THttpRequestHandler RootHandler;
std::vector<THandlerEntry> HandlerList;

namespace {

// Client and picture numbers fit a script's number: at most 16 digits.
constexpr std::size_t MaxClientDigits = 16;
constexpr std::size_t MaxIndexDigits = 5;
// The numbers of a page's place fit 64 bits.
constexpr std::size_t MaxPlaceDigits = 19;

// A decimal number of at most maxDigits digits, without sign and without leading zeros.
std::optional<std::uint64_t> StrictNumber(std::string_view text, std::size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + std::uint64_t(c - '0');
    }
    return value;
}

// A page's place as its layout names it: era, looks and time, joined by "-".
std::string PlaceText(const TPagePlace& place) {
    return std::to_string(place.Era) + "-" + std::to_string(place.Looks) + "-" +
           std::to_string(place.LaidOutMs);
}

std::optional<TPagePlace> ParsePlace(std::string_view text) {
    std::uint64_t parts[3] = {};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t dash = k < 2 ? text.find('-') : text.size();
        if (dash == std::string_view::npos) return std::nullopt;
        const std::optional<std::uint64_t> part = StrictNumber(text.substr(0, dash), MaxPlaceDigits);
        if (!part) return std::nullopt;
        parts[k] = *part;
        text = k < 2 ? text.substr(dash + 1) : std::string_view();
    }
    return TPagePlace{parts[0], parts[1], parts[2]};
}

// A request's URI as the handlers read it: the path, the client number of its query, and the
// page's place (p) and the number up to which it has its pictures (w), when it tells them; Told
// when it gave a place, well formed or not; Inside when a poll asks for its pictures inside the
// answer (i=1).
struct TTarget {
    std::string_view Path;
    std::uint64_t Client = 0;
    bool Told = false;
    std::optional<TPagePlace> Place;
    std::optional<std::uint64_t> Had;
    bool Inside = false;
};

TTarget Target(std::string_view uri) {
    TTarget target;
    const std::size_t question = uri.find('?');
    target.Path = uri.substr(0, question);
    if (question == std::string_view::npos) return target;
    std::string_view query = uri.substr(question + 1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (pair.starts_with("c=")) target.Client = StrictNumber(pair.substr(2), MaxClientDigits).value_or(0);
        if (pair.starts_with("p=")) {
            target.Told = true;
            target.Place = ParsePlace(pair.substr(2));
        }
        if (pair.starts_with("w=")) target.Had = StrictNumber(pair.substr(2), MaxClientDigits);
        if (pair == "i=1") target.Inside = true;
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
    return target;
}

// Sets the answer's header lines and status; the body is the caller's.
void Answer(std::vector<std::string>& headers, int& status, int code, std::vector<std::string> lines) {
    headers = std::move(lines);
    status = code;
}

// Anything but GET is refused; false then.
bool IsGet(const std::string& method, std::vector<std::string>& headers, int& status) {
    if (method == "GET") return true;
    Answer(headers, status, 405, {"Allow: GET"});
    return false;
}

void Json(std::vector<std::string>& headers, int& status, THttpReplyBody& body, std::string json) {
    Answer(headers, status, 200, {"Content-type: application/json", "Cache-Control: no-store"});
    body = std::move(json);
}

void Png(std::vector<std::string>& headers, int& status, THttpReplyBody& body, const QByteArray& png) {
    Answer(headers, status, 200, {"Content-type: image/png", "Cache-Control: no-store"});
    body.assign(png.constData(), std::size_t(png.size()));
}

void PageHandler(const std::string& method, const std::string&, std::vector<std::string>& headers,
                 TClientThreadData*, const std::string&, THttpReplyBody& body, int& status) {
    if (!IsGet(method, headers, status)) return;
    Answer(headers, status, 200, {"Content-type: text/html; charset=utf-8", "Cache-Control: no-store"});
    body = WebVisuPage;
}

void LayoutHandler(const std::string& method, const std::string& uri, std::vector<std::string>& headers,
                   TClientThreadData* client, const std::string&, THttpReplyBody& body, int& status) {
    const TTarget target = Target(uri);
    headers.clear();
    if (target.Path != "/layout" || !IsGet(method, headers, status)) return;
    const TPageLayout layout = client->Store.OpenClient(target.Client);
    std::string json = "{\"c\":" + std::to_string(layout.Client) + ",\"p\":\"" + PlaceText(layout.Place) +
                       "\",\"s\":" + std::to_string(layout.StartTime) +
                       ",\"r\":" + std::to_string(layout.Refresh) +
                       ",\"t\":" + std::to_string(layout.AjaxTimeout) + ",\"e\":[";
    for (std::size_t i = 0; i < layout.Items.size(); ++i) {
        const TPageLayout::TItem& e = layout.Items[i];
        if (i > 0) json += ',';
        json += "[" + std::to_string(e.Index) + "," + std::to_string(e.Left) + "," + std::to_string(e.Top) +
                "," + std::to_string(e.Width) + "," + std::to_string(e.Height) + "]";
    }
    Json(headers, status, body, json + "]}");
}

// A poll's answer: its JSON object, or with the pictures inside, the object and a line end
// followed by the PNGs of the small ones it names, in the order named, each sent from the store's
// picture itself; its "b" gives each one's length there, 0 for one that is not inside, which the
// page fetches from /img/.
void PollReply(std::vector<std::string>& headers, int& status, THttpReplyBody& body, std::string json,
               bool inside, TElementStore& store, const TPollAnswer* answer = nullptr) {
    if (!inside) return Json(headers, status, body, json + "}");
    std::vector<std::size_t> parts;
    if (answer) {
        json += ",\"b\":[";
        for (std::size_t i = 0; i < answer->Dirty.size(); ++i) {
            const bool small = i < answer->Pngs.size() && answer->Pngs[i] &&
                               std::size_t(answer->Pngs[i]->size()) <= HttpSmallAnswerBytes;
            if (small) parts.push_back(i);
            json += (i > 0 ? "," : "") + std::to_string(small ? answer->Pngs[i]->size() : 0);
        }
        json += "]";
    }
    Answer(headers, status, 200, {"Content-type: application/octet-stream", "Cache-Control: no-store"});
    body = json + "}\n";
    // Shared with the store: the store's pictures add nothing to the answers waiting for their
    // peers while it keeps them.
    for (const std::size_t i : parts) {
        const std::shared_ptr<const QByteArray>& png = answer->Pngs[i];
        body.AddShared(png, std::string_view(png->constData(), std::size_t(png->size())),
                       [&store, element = answer->Dirty[i], png] { return store.Keeps(element, png); });
    }
}

void PollHandler(const std::string& method, const std::string& uri, std::vector<std::string>& headers,
                 TClientThreadData* client, const std::string&, THttpReplyBody& body, int& status) {
    const TTarget target = Target(uri);
    headers.clear();
    if (target.Path != "/poll" || !IsGet(method, headers, status)) return;
    TElementStore& store = client->Store;
    // A page that tells its place is answered from it, whatever became of its client, with its
    // pictures inside when it asks for them.
    const bool placed = target.Told && target.Place && target.Had;
    const bool inside = target.Inside;
    if (target.Told && !placed) return PollReply(headers, status, body, "{\"k\":0", inside, store);
    const TPollAnswer answer =
        placed ? store.Poll(target.Client, *target.Place, *target.Had) : store.Poll(target.Client);
    if (!answer.Known) return PollReply(headers, status, body, "{\"k\":0", inside, store);
    std::string json = "{\"k\":1,\"s\":" + std::to_string(RequestTiming.StartTime()) +
                       ",\"x\":" + (answer.Reset ? "1" : "0") + ",\"d\":[";
    for (std::size_t i = 0; i < answer.Dirty.size(); ++i)
        json += (i > 0 ? "," : "") + std::to_string(answer.Dirty[i]);
    json += "]";
    if (placed) {
        json += ",\"v\":[";
        for (std::size_t i = 0; i < answer.Numbers.size(); ++i)
            json += (i > 0 ? "," : "") + std::to_string(answer.Numbers[i]);
        json += "],\"q\":" + std::to_string(answer.Upto);
    }
    PollReply(headers, status, body, json, inside, store, &answer);
}

void ImageHandler(const std::string& method, const std::string& uri, std::vector<std::string>& headers,
                  TClientThreadData* client, const std::string&, THttpReplyBody& body, int& status) {
    const TTarget target = Target(uri);
    headers.clear();
    constexpr std::string_view prefix = "/img/";
    const std::optional<std::uint64_t> index =
        StrictNumber(target.Path.substr(prefix.size()), MaxIndexDigits);
    if (!index || !IsGet(method, headers, status) || (target.Told && !target.Place)) return;
    const std::shared_ptr<const QByteArray> png =
        client->Store.ElementPng(int(*index), target.Client, target.Place ? &*target.Place : nullptr);
    if (!png) return;
    Answer(headers, status, 200, {"Content-type: image/png", "Cache-Control: no-store"});
    // Sent from the store's picture itself, which any number of answers share and the store keeps
    // until a newer one comes; when it does not reach the page whole, the page is offered the
    // element again.
    body.Share(png, std::string_view(png->constData(), std::size_t(png->size())),
               [&store = client->Store, element = int(*index), png] { return store.Keeps(element, png); });
    body.OnCut = [&store = client->Store, element = int(*index), id = target.Client, png] {
        store.OfferAgain(element, id, png);
    };
}

THttpRequestHandler Picture(std::string_view path, const QByteArray& (*picture)()) {
    return
        [path, picture](const std::string& method, const std::string& uri, std::vector<std::string>& headers,
                        TClientThreadData*, const std::string&, THttpReplyBody& body, int& status) {
            headers.clear();
            if (Target(uri).Path != path || !IsGet(method, headers, status)) return;
            Png(headers, status, body, picture());
        };
}

// An instrument that a browser sees.
bool Served(const TOVElement& element) {
    return !element.Attached && !element.HideInRun && !element.Disabled;
}

} // namespace

void DispatchRequest(const std::string& method, const std::string& uri, std::vector<std::string>& headers,
                     TClientThreadData* client, const std::string& requestBody, THttpReplyBody& replyBody,
                     int& status) {
    if (uri == "/" && RootHandler)
        return RootHandler(method, uri, headers, client, requestBody, replyBody, status);
    for (const THandlerEntry& entry : HandlerList)
        if (uri.starts_with(entry.Path))
            return entry.Handler(method, uri, headers, client, requestBody, replyBody, status);
    // Nothing of the request goes back.
    headers.clear();
}

void InstallGUIRequestHandlers() {
    CreateWebVisuPictures();
    RootHandler = PageHandler;
    HandlerList = {{"/layout", LayoutHandler},
                   {"/poll", PollHandler},
                   {"/img/", ImageHandler},
                   {"/paused.png", Picture("/paused.png", PausedPicture)},
                   {"/favicon.ico", Picture("/favicon.ico", FaviconPicture)}};
}

void RegisterSheetElements() {
    std::vector<TOVElement*> served;
    for (TOVElement* element : SheetHooks().Elements()) {
        element->WebIndex = 0;
        if (Served(*element)) served.push_back(element);
    }
    GUIServer->SetElementCount(1 + int(served.size()));
    GUIServer->SetElement(0, SheetHooks().CurrentSheetWidget(), true);
    for (std::size_t k = 1; k <= served.size(); ++k) {
        TOVElement* element = served[k - 1];
        element->WebIndex = std::int32_t(k);
        GUIServer->SetElement(int(k), element, SheetHooks().OnCurrentSheet(element));
    }
}
