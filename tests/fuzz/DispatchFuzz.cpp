// Sends arbitrary requests through the web visualisation's dispatch to a running GUI server, whose
// element store holds the pictures of three sheets' instruments, and switches sheets between and
// during them, as the program does while browsers watch. Its rules:
// - a place that a page laid itself out at before a sheet switch never gets a picture after it;
// - a picture served at a place is of what the page laid out there, even while a switch is under
//   way: a page's poll names only elements of its layout, and its background is of the sheet its
//   instruments lie on;
// - nothing crashes, and the pictures asked for are ready within a while.
//
// The input is lines, each an action or a request:
//   ~        the next sheet is shown
//   %        likewise, while another thread asks for pictures at every place known, as pages do
//   *N       the instrument of web index N (modulo their number) shows another value
//   =        the pictures asked for are drawn and stored
//   anything else is a request: "METHOD URI", or a URI for GET. In a URI, $c stands for the client
//   of the last layout, $p for its place, $o for the place of the last layout before the last
//   switch, $w for the last number a poll had its pictures up to, and $n for the last element a
//   poll named.

#include "FuzzApplication.h"
#include "FuzzCheck.h"

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uColors.h"
#include "tests/support/WidgetSheets.h"
#include "webvisu/uHTTPGUIRequest.h"
#include "webvisu/uLCLGUIServer.h"
#include "webvisu/uWebVisuPictures.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using fuzzcheck::Printable;
using fuzzcheck::Require;

namespace {

using Clock = std::chrono::steady_clock;

// Lines of one input that are acted on, and actions that take a while.
constexpr std::size_t MaxLines = 64;
constexpr int MaxSlowActions = 8;
constexpr auto SettleTime = std::chrono::seconds(30);

// An instrument that shows its value as a colour, with a caption; of no background colour, it
// shows what lies under it around the caption.
class TSwatch : public TOVElement {
public:
    TSwatch(QWidget* sheet, QRect area, bool seeThrough) : TOVElement(sheet) {
        setGeometry(area);
        if (seeThrough) SetBckGndColor(clNone);
        show();
    }
    ~TSwatch() override { Unregister(); }

    void Next() {
        SetValue(Value() + 1);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        TOVElement::paintEvent(event);
        QPainter p(this);
        const int shade = int(Value()) * 40 % 256;
        p.fillRect(QRect(4, 4, 12, 12), QColor(shade, 255 - shade, 128));
        p.drawText(rect(), Qt::AlignCenter, QString::number(Value()));
    }
};

// Three sheets, each of its own colour, with their instruments: small ones overlapping, one of
// them see-through over another; one too large to be drawn whole, on a sheet larger than that.
class TSheets : public testsupport::WidgetSheets {
public:
    static constexpr QRgb Colors[] = {0xFFC04040, 0xFF40C040, 0xFF4040C0};
    static constexpr int Count = 3;

    TSheets() : WidgetSheets(Count) {
        for (int i = 0; i < Count; ++i)
            SetColor(i, QColor::fromRgb(Colors[i]));
        Add(0, {10, 10, 80, 40}, false);
        Add(0, {50, 30, 80, 40}, true);
        Add(0, {200, 100, 60, 60}, false);
        Widget(1)->resize(1200, 1100);
        Add(1, {20, 20, 1100, 1000}, true);
        Add(1, {30, 30, 50, 30}, false);
        Add(2, {100, 50, 90, 50}, true);
    }

    // The sheet an instrument of the web index lies on; -1 for none.
    int SheetOf(int index) const {
        for (int sheet = 0; sheet < Count; ++sheet)
            for (const TOVElement* e : List(sheet))
                if (e->WebIndex == index) return sheet;
        return -1;
    }
    std::vector<TSwatch*> Swatches() {
        std::vector<TSwatch*> all;
        for (TOVElement* e : Elements())
            all.push_back(static_cast<TSwatch*>(e));
        return all;
    }

private:
    void Add(int sheet, QRect area, bool seeThrough) {
        current = sheet;
        new TSwatch(Widget(sheet), area, seeThrough);
        current = 0;
    }
};

// An answer as a browser reads it: status and body bytes.
struct TAnswer {
    int status = 404;
    std::string body;
};

TAnswer Dispatch(const std::string& method, const std::string& uri) {
    std::vector<std::string> headers;
    THttpReplyBody body;
    TAnswer answer;
    TClientThreadData client(GUIServer->ElementStore);
    DispatchRequest(method, uri, headers, &client, std::string(), body, answer.status);
    answer.body = body.Own();
    for (const THttpReplyBody::TShared& shared : body.Shared())
        answer.body += shared.Bytes;
    return answer;
}

// A picture of an element in the answer, whole or in any part of it, as bytes or in base64; the
// server's own pictures are served whatever the place.
bool CarriesPicture(const TAnswer& answer) {
    if (answer.body == PausedPicture().toStdString() || answer.body == FaviconPicture().toStdString())
        return false;
    return answer.body.find("\x89PNG") != std::string::npos ||
           answer.body.find("iVBORw0KGgo") != std::string::npos;
}

// The value of the query's key (after "?" or "&"); none when it has none, or more than one,
// which a page never sends and a server may read either way.
std::optional<std::string> QueryValue(const std::string& uri, std::string_view key) {
    const std::size_t question = uri.find('?');
    if (question == std::string::npos) return std::nullopt;
    std::optional<std::string> value;
    for (std::size_t at = question + 1; at <= uri.size();) {
        const std::size_t amp = std::min(uri.find('&', at), uri.size());
        const std::string_view pair = std::string_view(uri).substr(at, amp - at);
        if (pair.starts_with(key) && pair.size() > key.size() && pair[key.size()] == '=') {
            if (value) return std::nullopt;
            value = std::string(pair.substr(key.size() + 1));
        }
        at = amp + 1;
    }
    return value;
}

// The era a place names: the digits before its first "-".
std::optional<std::uint64_t> EraOf(const std::string& place) {
    const std::size_t dash = place.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 19) return std::nullopt;
    std::uint64_t era = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (place[i] < '0' || place[i] > '9') return std::nullopt;
        era = era * 10 + std::uint64_t(place[i] - '0');
    }
    return era;
}

// Where a page laid itself out, as its layout answer named it.
struct TLayout {
    std::string client;
    std::string place;
    std::set<int> items;
    // The sheet its instruments lie on; -1 when it lists none, or those of several.
    int sheet = -1;
};

// The element of an /img/ request; none for another path.
std::optional<int> PictureIndex(const std::string& uri) {
    constexpr std::string_view prefix = "/img/";
    if (!uri.starts_with(prefix)) return std::nullopt;
    int index = 0;
    std::size_t i = prefix.size();
    for (; i < uri.size() && i < prefix.size() + 5 && uri[i] >= '0' && uri[i] <= '9'; ++i)
        index = index * 10 + (uri[i] - '0');
    return i == prefix.size() ? std::nullopt : std::optional<int>(index);
}

class TProgram {
public:
    TProgram() {
        fuzzcheck::StartApplication("fuzz_dispatch");
        sheets = std::make_unique<TSheets>();
        CreateGUIServer();
        RegisterSheetElements();
        GUIServer->ip = "127.0.0.1";
        GUIServer->port = "0";
        int error = 0;
        Require(GUIServer->StartServer(error), "the server does not start: " + std::to_string(error));
    }

    void Run(std::string_view input) {
        // Every place known so far is of another sheet now.
        Switch(false);
        int slow = 0;
        std::size_t lines = 0;
        while (!input.empty() && lines++ < MaxLines) {
            const std::size_t end = std::min(input.find('\n'), input.size());
            const std::string line(input.substr(0, end));
            input.remove_prefix(std::min(end + 1, input.size()));
            if (line == "~" || line == "%") {
                if (++slow <= MaxSlowActions) Switch(line == "%");
            } else if (line == "=") {
                if (++slow <= MaxSlowActions) Settle();
            } else if (line.starts_with("*")) {
                Change(line.substr(1));
            } else if (!line.empty()) {
                Request(line);
            }
        }
    }

private:
    // The next sheet is shown, and the server follows; with a storm, while pages ask meanwhile
    // until the new sheet's pictures are stored.
    void Switch(bool storm) {
        std::jthread asking;
        if (storm) {
            std::vector<TLayout> known;
            {
                std::lock_guard guard(lock);
                known = layouts;
            }
            asking =
                std::jthread([this, known = std::move(known)](std::stop_token stop) { Storm(stop, known); });
        }
        sheets->current = (sheets->current + 1) % TSheets::Count;
        GUIServer->RenderChangedElements();
        if (storm) Settle();
        asking = {};
        // Every era up to the one the layouts now have is of another sheet.
        const TAnswer probe = Dispatch("GET", "/layout");
        Require(probe.status == 200, "no layout after a sheet switch");
        const TLayout now = Learn(probe);
        const std::optional<std::uint64_t> era = EraOf(now.place);
        Require(era && *era > 0, "the layout names no place: " + Printable(probe.body));
        std::lock_guard guard(lock);
        staleEra = *era - 1;
        beforeSwitch = current;
        current = now;
    }

    // Pages at the places known ask for their pictures until stopped.
    void Storm(const std::stop_token& stop, std::vector<TLayout> known) {
        while (!stop.stop_requested()) {
            for (const TLayout& page : known) {
                const std::string at = "?c=" + page.client + "&p=" + page.place;
                const std::string poll = "/poll" + at + "&w=0";
                const TAnswer polled = Dispatch("GET", poll);
                Check("GET", poll, polled);
                // What the poll names, and the background, which every page lays out.
                std::set<int> offered = {0};
                const QJsonObject json =
                    QJsonDocument::fromJson(QByteArray::fromStdString(polled.body)).object();
                for (const QJsonValue& index : json["d"].toArray())
                    offered.insert(index.toInt());
                for (const int index : offered) {
                    const std::string uri = "/img/" + std::to_string(index) + at;
                    Check("GET", uri, Dispatch("GET", uri), true);
                }
            }
            // A page that comes meanwhile.
            const TAnswer layout = Dispatch("GET", "/layout");
            if (layout.status == 200) known.push_back(Learn(layout));
            if (known.size() > 8) known.erase(known.begin());
        }
    }

    // The pictures asked for are drawn and stored within a while.
    void Settle() {
        const Clock::time_point end = Clock::now() + SettleTime;
        GUIServer->RenderChangedElements();
        while (!GUIServer->ElementStore.Settled()) {
            Require(Clock::now() < end, "the pictures asked for are not ready after 30 s");
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void Change(const std::string& which) {
        const std::vector<TSwatch*> swatches = sheets->Swatches();
        std::size_t n = 0;
        for (std::size_t i = 0; i < which.size() && i < 4 && which[i] >= '0' && which[i] <= '9'; ++i)
            n = n * 10 + std::size_t(which[i] - '0');
        TSwatch* swatch = swatches[n % swatches.size()];
        swatch->Next();
        GUIServer->DisplayChanged(swatch->WebIndex);
    }

    void Request(const std::string& line) {
        std::string method = "GET";
        std::string uri = line;
        if (const std::size_t blank = line.find(' ');
            blank != std::string::npos && blank > 0 &&
            std::all_of(line.begin(), line.begin() + std::ptrdiff_t(blank),
                        [](char c) { return c >= 'A' && c <= 'Z'; })) {
            method = line.substr(0, blank);
            uri = line.substr(blank + 1);
        }
        uri = Substituted(uri);
        const TAnswer answer = Dispatch(method, uri);
        Check(method, uri, answer);
        if (answer.status != 200) return;
        if (uri.starts_with("/layout")) {
            TLayout layout = Learn(answer);
            std::lock_guard guard(lock);
            current = std::move(layout);
        } else if (uri.starts_with("/poll")) {
            LearnPoll(answer);
        }
    }

    std::string Substituted(const std::string& uri) {
        std::lock_guard guard(lock);
        const std::map<char, std::string> values = {{'c', current.client},
                                                    {'p', current.place},
                                                    {'o', beforeSwitch.place},
                                                    {'w', std::to_string(had)},
                                                    {'n', std::to_string(named)}};
        std::string out;
        for (std::size_t i = 0; i < uri.size(); ++i) {
            const auto value = i + 1 < uri.size() && uri[i] == '$' ? values.find(uri[i + 1]) : values.end();
            if (value == values.end()) {
                out += uri[i];
            } else {
                out += value->second;
                ++i;
            }
        }
        return out;
    }

    // The layout an answer names, kept among those known.
    TLayout Learn(const TAnswer& answer) {
        const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(answer.body)).object();
        TLayout layout;
        layout.client = std::to_string(std::uint64_t(json["c"].toDouble()));
        layout.place = json["p"].toString().toStdString();
        std::set<int> sheetsListed;
        for (const QJsonValue& item : json["e"].toArray()) {
            const int index = item.toArray().at(0).toInt();
            layout.items.insert(index);
            if (index != 0) sheetsListed.insert(sheets->SheetOf(index));
        }
        if (sheetsListed.size() == 1) layout.sheet = *sheetsListed.begin();
        std::lock_guard guard(lock);
        layouts.push_back(layout);
        if (layouts.size() > 16) layouts.erase(layouts.begin());
        return layout;
    }

    void LearnPoll(const TAnswer& answer) {
        const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(answer.body)).object();
        std::lock_guard guard(lock);
        if (json.contains("q")) had = std::uint64_t(json["q"].toDouble());
        const QJsonArray dirty = json["d"].toArray();
        if (!dirty.isEmpty()) named = dirty.last().toInt();
    }

    // The rules for an answer to a request at a place; `offered`: a page asks for a picture its
    // poll named there, or for its background.
    void Check(const std::string& method, const std::string& uri, const TAnswer& answer,
               bool offered = false) {
        const std::optional<std::string> place = QueryValue(uri, "p");
        if (!place || !CarriesPicture(answer)) return;
        const std::string what = method + " " + Printable(uri, 120);
        std::optional<TLayout> laidOut;
        {
            std::lock_guard guard(lock);
            const std::optional<std::uint64_t> era = EraOf(*place);
            Require(!era || *era > staleEra, what + ": a place from before a sheet switch got a picture");
            const std::optional<std::string> client = QueryValue(uri, "c");
            for (const TLayout& layout : layouts)
                if (layout.place == *place && client == layout.client) laidOut = layout;
        }
        const std::optional<int> index = PictureIndex(uri);
        if (!laidOut || !index || answer.status != 200) return;
        Require(!offered || laidOut->items.contains(*index),
                what + ": a page was offered a picture of an element it did not lay out");
        if (*index != 0 || laidOut->sheet < 0) return;
        const QImage picture = QImage::fromData(QByteArray::fromStdString(answer.body), "PNG");
        Require(!picture.isNull() && picture.pixel(0, 0) == TSheets::Colors[laidOut->sheet],
                what + ": the background of another sheet than the page laid out");
    }

    std::unique_ptr<TSheets> sheets;
    // Guards what the storm's thread shares.
    std::mutex lock;
    std::vector<TLayout> layouts;
    TLayout current;
    TLayout beforeSwitch;
    std::uint64_t staleEra = 0;
    std::uint64_t had = 0;
    int named = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Lives until the process ends, as the fuzzer's own state.
    static TProgram* program = new TProgram();
    program->Run(fuzzcheck::AsText(data, size));
    return 0;
}
