#include "WebVisuFixture.h"
#include "channels/uNotifyFlags.h"
#include "tests/support/HttpClient.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/MemoryUse.h"
#include "tests/support/TestWait.h"
#include "webvisu/uHTTPGUIRequest.h"
#include "webvisu/uHTTPServer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <functional>
#include <memory>
#include <set>

namespace {

using httpclient::Get;
using httpclient::HttpReply;
using loopback::TPeer;
using testsupport::WaitFor;
using webtest::BarDisplay;
using webtest::WebVisuTest;

// The answer's JSON, checked to come as such.
QJsonObject CheckedJson(const HttpReply& reply) {
    EXPECT_EQ(reply.Status(), 200) << reply.statusLine;
    EXPECT_EQ(reply.Header("Content-type"), "application/json");
    return httpclient::Json(reply);
}

std::set<int> Dirty(const QJsonObject& poll) {
    std::set<int> dirty;
    for (const QJsonValue& v : poll["d"].toArray())
        dirty.insert(v.toInt());
    return dirty;
}

QImage Picture(const HttpReply& reply) {
    EXPECT_EQ(reply.Status(), 200) << reply.statusLine;
    EXPECT_EQ(reply.Header("Content-type"), "image/png");
    return QImage::fromData(QByteArray::fromStdString(reply.body), "PNG");
}

bool ShowsBar(const QImage& picture, int length) {
    return !picture.isNull() && FromQColor(picture.pixelColor(length - 1, 20)) == webtest::BarColor;
}

// A square display at 10, 10 that the function paints, given its size.
class PaintedDisplay : public TOVElement {
public:
    using TPaint = std::function<void(QPainter&, QSize)>;
    PaintedDisplay(QWidget* sheet, int side, std::string name, TPaint paint)
        : TOVElement(sheet), paint(std::move(paint)) {
        InternalName = std::move(name);
        setGeometry(10, 10, side, side);
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paint(p, size());
    }

private:
    TPaint paint;
};

// A display covered by a grid of cells of 50 x 50 pixels, each of its own colour.
std::unique_ptr<PaintedDisplay> CellDisplay(QWidget* sheet, int side) {
    return std::make_unique<PaintedDisplay>(sheet, side, "OVCellDisplay", [](QPainter& p, QSize size) {
        for (int y = 0; y < size.height(); y += 50)
            for (int x = 0; x < size.width(); x += 50)
                p.fillRect(x, y, 50, 50,
                           QColor((x * 37 / 50) % 256, (y * 59 / 50) % 256, ((x + y) * 13 / 50) % 256));
    });
}

// A display of pixels of random colours, which a PNG cannot make smaller.
std::unique_ptr<PaintedDisplay> NoiseDisplay(QWidget* sheet, int side) {
    QImage noise(side, side, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    return std::make_unique<PaintedDisplay>(sheet, side, "OVNoiseDisplay",
                                            [noise](QPainter& p, QSize) { p.drawImage(0, 0, noise); });
}

class WebVisuPortTest : public WebVisuTest {
protected:
    // A page's first steps: its layout, then its poll.
    std::string OpenPage() {
        const QJsonObject layout = CheckedJson(Get(WebPort(), "/layout"));
        return std::to_string(qint64(layout["c"].toDouble()));
    }
    QJsonObject Poll(const std::string& client) { return CheckedJson(Get(WebPort(), "/poll?c=" + client)); }
};

TEST_F(WebVisuPortTest, ServedInstrumentsOfAllSheetsAreNumberedAfterTheSheetShown) {
    std::vector<BarDisplay*> first = {AddDisplay(0, "#1"), AddDisplay(0, "#2"), AddDisplay(0, "#3")};
    BarDisplay* disabled = AddDisplay(0, "#4");
    disabled->SetDisabled(true);
    BarDisplay* hidden = AddDisplay(1, "#5");
    hidden->HideInRun = true;
    std::vector<BarDisplay*> second = {AddDisplay(1, "#6"), AddDisplay(1, "#7")};
    disabled->WebIndex = 9;

    RegisterSheetElements();
    EXPECT_EQ(GUIServer->ElementStore.ElementCount(), 6);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(first[std::size_t(k)]->WebIndex, k + 1);
    EXPECT_EQ(second[0]->WebIndex, 4);
    EXPECT_EQ(second[1]->WebIndex, 5);
    EXPECT_EQ(disabled->WebIndex, 0);
    EXPECT_EQ(hidden->WebIndex, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(GUIServer->ElementStore.ElementVisible(i), i <= 3) << i;
}

// The page's way: layout, poll, pictures; frames from a TCP station change the picture, and only
// the client that has not fetched it yet sees it as dirty.
TEST_F(WebVisuPortTest, FramesFromAStationReachThePagesPollAndPicture) {
    const int stationPort = loopback::FreePort();
    testsupport::LoopbackServer(stationPort);
    AddWebPort();
    AddDisplay(0, "#1", 30, 40);
    ASSERT_TRUE(Connect());
    ui.shown.clear();

    const QJsonObject layout = CheckedJson(Get(WebPort(), "/layout"));
    const QJsonArray items = layout["e"].toArray();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toArray(), (QJsonArray{0, 0, 0, 400, 200}));
    EXPECT_EQ(items[1].toArray(), (QJsonArray{1, 30, 40, 200, 40}));
    EXPECT_EQ(layout["r"].toInt(), 500);
    const std::string a = std::to_string(qint64(layout["c"].toDouble()));
    const std::string b = OpenPage();
    EXPECT_NE(a, b);

    // Dirty once encoded.
    ASSERT_TRUE(WaitFor([&] { return Dirty(Poll(a)) == std::set<int>{0, 1}; }));
    const QImage background = Picture(Get(WebPort(), "/img/0?c=" + a));
    EXPECT_EQ(background.pixelColor(5, 5), QColor(0xE0, 0xF0, 0xD0));
    EXPECT_FALSE(ShowsBar(Picture(Get(WebPort(), "/img/1?c=" + a)), 150));
    EXPECT_EQ(Dirty(Poll(a)), std::set<int>{});

    TPeer station;
    ASSERT_TRUE(station.Connect(stationPort));
    station.Send("#1F150;");
    ASSERT_TRUE(WaitFor([&] { return Dirty(Poll(a)) == std::set<int>{1}; }));
    EXPECT_TRUE(ShowsBar(Picture(Get(WebPort(), "/img/1?c=" + a)), 150));
    EXPECT_EQ(Dirty(Poll(a)), std::set<int>{});
    EXPECT_EQ(Dirty(Poll(b)), (std::set<int>{0, 1}));
}

TEST_F(WebVisuPortTest, ShowingAnotherSheetMakesEveryPageLayItselfOutAnew) {
    AddWebPort();
    AddDisplay(0, "#1");
    AddDisplay(1, "#2", 60, 70);
    ASSERT_TRUE(Connect());
    const std::string client = OpenPage();
    EXPECT_EQ(Poll(client)["x"].toInt(), 0);

    sheets->current = 1;
    ASSERT_TRUE(WaitFor([&] { return Poll(client)["x"].toInt() == 1; }));
    const QJsonObject layout = CheckedJson(Get(WebPort(), "/layout?c=" + client));
    EXPECT_EQ(std::to_string(qint64(layout["c"].toDouble())), client);
    const QJsonArray items = layout["e"].toArray();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].toArray(), (QJsonArray{2, 60, 70, 200, 40}));
    QJsonObject poll;
    EXPECT_TRUE(WaitFor([&] {
        poll = Poll(client);
        return Dirty(poll) == std::set<int>{0, 2};
    }));
    EXPECT_EQ(poll["x"].toInt(), 0);
    sheets->current = 0;
}

// While sheet A is shown, the picture of an instrument of sheet B, which the store keeps, is not
// served: not without a client, nor to a page's client, nor at a place of A's. A's own are, and
// B's again once B is shown.
TEST_F(WebVisuPortTest, OnlyThePicturesOfTheSheetShownAreServed) {
    AddWebPort();
    AddDisplay(0, "#1");
    const BarDisplay* onB = AddDisplay(1, "#2", 60, 70);
    sheets->current = 1;
    ASSERT_TRUE(Connect());
    const int other = onB->WebIndex;
    const std::string client = OpenPage();
    ASSERT_TRUE(WaitFor([&] { return Dirty(Poll(client)) == std::set<int>{0, other}; }));

    sheets->current = 0;
    ASSERT_TRUE(WaitFor([&] { return Poll(client)["x"].toInt() == 1; }));
    const std::string place =
        CheckedJson(Get(WebPort(), "/layout?c=" + client))["p"].toString().toStdString();
    ASSERT_TRUE(WaitFor([&] { return Dirty(Poll(client)) == std::set<int>{0, 1}; }));
    ASSERT_FALSE(GUIServer->ElementStore.ElementPicture(other).isNull()) << "the store let B's picture go";
    const std::string img = "/img/" + std::to_string(other);
    for (const std::string& uri :
         {img, img + "?c=" + client, img + "?c=0&p=" + place, img + "?c=" + client + "&p=" + place}) {
        SCOPED_TRACE(uri);
        const HttpReply reply = Get(WebPort(), uri);
        EXPECT_EQ(reply.Status(), 404);
        EXPECT_EQ(reply.body.size(), 0u);
    }
    EXPECT_EQ(Picture(Get(WebPort(), "/img/1?c=0&p=" + place)).size(), QSize(200, 40));
    EXPECT_FALSE(Picture(Get(WebPort(), "/img/0?c=" + client)).isNull());

    sheets->current = 1;
    ASSERT_TRUE(WaitFor([&] { return Poll(client)["x"].toInt() == 1; }));
    CheckedJson(Get(WebPort(), "/layout?c=" + client));
    EXPECT_TRUE(WaitFor([&] { return Get(WebPort(), img + "?c=" + client).Status() == 200; }));
    sheets->current = 0;
}

// A page that tells its place and up to which number it has its pictures is answered from these,
// whatever client number it gives: it is named each picture newer than that with its number, and
// told up to which number it then has every one. A place or a number the store never gave, in
// whatever form, is refused, and so is the place of an era gone by another sheet shown.
TEST_F(WebVisuPortTest, APageTellingItsPlaceIsAnsweredWithoutItsClient) {
    const int stationPort = loopback::FreePort();
    testsupport::LoopbackServer(stationPort);
    AddWebPort();
    AddDisplay(0, "#1", 30, 40);
    AddDisplay(1, "#2");
    ASSERT_TRUE(Connect());
    const std::string place = CheckedJson(Get(WebPort(), "/layout"))["p"].toString().toStdString();
    const auto Poll = [&](const std::string& client, const std::string& had, const std::string& at) {
        return CheckedJson(Get(WebPort(), "/poll?c=" + client + "&p=" + at + "&w=" + had));
    };
    const auto Number = [](const QJsonValue& value) { return std::to_string(qint64(value.toDouble())); };
    QJsonObject poll;
    ASSERT_TRUE(WaitFor([&] {
        poll = Poll("0", "0", place);
        return Dirty(poll) == std::set<int>{0, 1};
    }));
    EXPECT_EQ(poll["k"].toInt(), 1);
    EXPECT_EQ(poll["x"].toInt(), 0);
    const std::string upto = Number(poll["q"]);
    for (const QJsonValue& number : poll["v"].toArray())
        EXPECT_LE(number.toDouble(), poll["q"].toDouble());
    EXPECT_EQ(Picture(Get(WebPort(), "/img/1?c=0&p=" + place)).size(), QSize(200, 40));
    EXPECT_EQ(Dirty(Poll("12345", upto, place)), std::set<int>{});

    TPeer station;
    ASSERT_TRUE(station.Connect(stationPort));
    station.Send("#1F150;");
    ASSERT_TRUE(WaitFor([&] {
        poll = Poll("0", upto, place);
        return Dirty(poll) == std::set<int>{1};
    }));
    EXPECT_GT(poll["v"].toArray()[0].toDouble(), std::stod(upto));
    EXPECT_TRUE(ShowsBar(Picture(Get(WebPort(), "/img/1?c=0&p=" + place)), 150));

    // Malformed: not known.
    for (const std::string bad : {"", "1", "1-2", "1-2-3-4", "a-b-c", "01-0-0", "1--0", "-1-0-0", "1-0-0x",
                                  "99999999999999999999-0-0"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Poll("0", "0", bad)["k"].toInt(), 0);
        EXPECT_EQ(Get(WebPort(), "/img/1?p=" + bad).Status(), 404);
    }
    for (const std::string bad : {"", "x", "-1", "01", "12345678901234567"})
        EXPECT_EQ(Poll("0", bad, place)["k"].toInt(), 0) << bad;
    // Never given: laid out anew.
    const std::size_t dash = place.find('-');
    const std::string era = place.substr(0, dash), rest = place.substr(dash);
    for (const std::string& never :
         {std::to_string(std::stoull(era) + 1) + rest, era + "-999999999999-0", era + "-0-999999999999"}) {
        SCOPED_TRACE(never);
        EXPECT_EQ(Poll("0", "0", never)["x"].toInt(), 1);
        EXPECT_EQ(Get(WebPort(), "/img/1?p=" + never).Status(), 404);
    }
    EXPECT_EQ(Poll("0", "999999999", place)["x"].toInt(), 1) << "a number not stored";

    sheets->current = 1;
    EXPECT_TRUE(WaitFor([&] { return Poll("0", upto, place)["x"].toInt() == 1; }));
    EXPECT_EQ(Get(WebPort(), "/img/0?p=" + place).Status(), 404);
    sheets->current = 0;
}

// A poll that asks for its pictures inside is answered with its JSON, a line end and the small
// pictures it names, the very ones /img/ serves at the page's place, each one's length in the JSON;
// a large one is named alone, to fetch from /img/. A place malformed or never given is answered in
// the same form.
TEST_F(WebVisuPortTest, APollAskingForItsPicturesInsideCarriesTheSmallOnes) {
    AddWebPort();
    AddDisplay(0, "#1", 30, 40);
    AddNoise(0, 300, 0, 100);
    ASSERT_TRUE(Connect());
    const std::string place = CheckedJson(Get(WebPort(), "/layout"))["p"].toString().toStdString();
    HttpReply reply;
    httpclient::PollReply poll;
    ASSERT_TRUE(WaitFor([&] {
        reply = Get(WebPort(), "/poll?c=0&p=" + place + "&w=0&i=1");
        poll = httpclient::ReadPoll(reply);
        return Dirty(poll.json) == std::set<int>{0, 1, 2};
    }));
    EXPECT_EQ(reply.Header("Content-type"), "application/octet-stream");
    EXPECT_EQ(poll.json["k"].toInt(), 1);
    const QJsonArray named = poll.json["d"].toArray();
    for (qsizetype k = 0; k < named.size(); ++k) {
        const int index = named[k].toInt();
        SCOPED_TRACE(index);
        const HttpReply served = Get(WebPort(), "/img/" + std::to_string(index) + "?p=" + place);
        EXPECT_FALSE(Picture(served).isNull());
        if (index == 2) {
            EXPECT_GT(served.body.size(), HttpSmallAnswerBytes);
            EXPECT_EQ(poll.pictures[std::size_t(k)], "");
        } else {
            EXPECT_EQ(poll.pictures[std::size_t(k)], served.body);
        }
    }
    EXPECT_EQ(Get(WebPort(), "/poll?c=0&p=x&w=0&i=1").body, "{\"k\":0}\n");
    poll = httpclient::ReadPoll(Get(WebPort(), "/poll?c=0&p=9" + place + "&w=0&i=1"));
    EXPECT_EQ(poll.json["x"].toInt(), 1) << "a place never given";
}

TEST_F(WebVisuPortTest, RequestsOutsideTheAnswersGet404Or405AndNothingOfThemComesBack) {
    AddWebPort();
    AddDisplay(0, "#1");
    ASSERT_TRUE(Connect());
    const char* const missing[] = {"/img/",    "/img/-1",       "/img/01",  "/img/1x",
                                   "/img/2",   "/img/1/",       "/img/+1",  "/img/99999999999",
                                   "/Layout",  "/layout/x",     "/pollx",   "/?a=1",
                                   "/missing", "/favicon.icox", "/img/%31", "//"};
    for (const char* uri : missing) {
        SCOPED_TRACE(uri);
        TPeer peer;
        ASSERT_TRUE(peer.Connect(WebPort()));
        peer.Send(std::string("GET ") + uri + " HTTP/1.1\r\nX-Echo: <script>alert(1)</script>\r\n\r\n");
        const HttpReply reply = httpclient::ReadReply(peer);
        EXPECT_EQ(reply.statusLine, "HTTP/1.1 404");
        EXPECT_EQ(reply.body.size(), 0u);
        ASSERT_EQ(reply.headers.size(), 3u);
        EXPECT_EQ(reply.headers[0], "Content-length: 0");
    }
    TPeer peer;
    ASSERT_TRUE(peer.Connect(WebPort()));
    for (const char* uri : {"/", "/layout", "/img/1", "/favicon.ico"}) {
        const HttpReply reply = httpclient::Request(peer, "POST", uri);
        EXPECT_EQ(reply.Status(), 405) << uri;
        EXPECT_EQ(reply.Header("Allow"), "GET") << uri;
    }
    for (const char* client : {"abc", "0", "-5", "12345678901234567", "1"})
        EXPECT_EQ(Poll(client)["k"].toInt(), 0) << client;

    const HttpReply page = Get(WebPort(), "/");
    EXPECT_EQ(page.Header("Content-type"), "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("/layout"), std::string::npos);
    EXPECT_EQ(Picture(Get(WebPort(), "/paused.png")).size(), QSize(50, 50));
    EXPECT_EQ(Picture(Get(WebPort(), "/favicon.ico")).size(), QSize(32, 32));
}

TEST_F(WebVisuPortTest, APortInUseFailsRedWithItsReasonAndTheNotice) {
    loopback::TListener other;
    const int taken = loopback::FreePort();
    ASSERT_TRUE(other.Listen(taken));
    TWebVisuPort* web = AddWebPort();
    web->port = std::to_string(taken);

    EXPECT_FALSE(Connect());
    EXPECT_FALSE(web->Connected);
    EXPECT_EQ(static_cast<ports::Tile&>(*web->Tile).indicator, 0x0000FFu);
    EXPECT_TRUE(window.connectionLostShown);
    const std::string reason = web->FailReason.Utf8();
    EXPECT_NE(reason.find("127.0.0.1 /" + std::to_string(taken)), std::string::npos) << reason;
    EXPECT_TRUE(ui.shown.empty());
    NotifyFlags.ConnLost = false;
}

// Cancel on the notice keeps the web port closed, a failed port: alone it fails the connect. The
// notice comes again at the next connect until it was accepted once.
TEST_F(WebVisuPortTest, ADeclinedNoticeFailsTheWebPortUntilAccepted) {
    TWebVisuPort* web = AddWebPort();
    ui.answer = false;
    EXPECT_FALSE(Connect());
    EXPECT_FALSE(web->Connected);
    EXPECT_TRUE(window.connectionLostShown);
    EXPECT_EQ(ui.asked, 1);
    terminal->Disconnect();

    ui.answer = true;
    ASSERT_TRUE(Connect());
    EXPECT_TRUE(web->Connected);
    EXPECT_EQ(ui.asked, 2);
    EXPECT_EQ(ui.shown, std::vector<std::string>{"127.0.0.1:" + web->port});
    terminal->Disconnect();
    EXPECT_EQ(ui.shown.back(), "");

    ASSERT_TRUE(Connect());
    EXPECT_TRUE(web->Connected);
    EXPECT_EQ(ui.asked, 2);
}

TEST_F(WebVisuPortTest, AWebPortCarriesNoChannelForTheSenders) {
    AddWebPort();
    ASSERT_TRUE(Connect());
    EXPECT_FALSE(TOVPort::HasPortForChannel(1));
    bool ok = true;
    terminal->SendFloat(1, 5, ok);
    EXPECT_FALSE(ok);
    terminal->Disconnect();

    testsupport::LoopbackServer(loopback::FreePort());
    ASSERT_TRUE(Connect());
    EXPECT_TRUE(TOVPort::HasPortForChannel(1));
}

// A page watches, so a change is drawn; stopping while the render is pending returns at once
// and draws nothing more.
TEST_F(WebVisuPortTest, StoppingWhileAWatchedRenderIsPendingReturnsWithinASecond) {
    AddWebPort();
    BarDisplay* display = AddDisplay(0, "#1");
    ASSERT_TRUE(Connect());
    TPeer browser;
    ASSERT_TRUE(browser.Connect(WebPort()));
    browser.Send("GET /layout HTTP/1.1\r\n");
    OpenPage();
    ASSERT_TRUE(WaitFor([] { return GUIServer->ElementStore.Settled(); }));
    const QImage before = GUIServer->ElementStore.ElementPicture(1);
    ASSERT_FALSE(before.isNull());

    display->shown = 120;
    GUIServer->DisplayChanged(display->WebIndex);
    const auto stop = std::chrono::steady_clock::now();
    terminal->Disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(1));
    EXPECT_TRUE(httpclient::ReadToEnd(browser, 500));
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitFor([] { return GUIServer->ElementStore.Settled(); }));
    EXPECT_EQ(GUIServer->ElementStore.ElementPicture(1), before) << "nothing is drawn once stopped";
}

// Without a page watching, a change is not drawn; a page that comes later gets the instrument as
// it looks now, and its later changes, within a few of its polls.
TEST_F(WebVisuPortTest, UnwatchedChangesAreDrawnOnlyOnceAPageWatches) {
    AddWebPort(100);
    BarDisplay* display = AddDisplay(0, "#1");
    ASSERT_TRUE(Connect());
    display->shown = 90;
    GUIServer->DisplayChanged(display->WebIndex);
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitFor([] { return GUIServer->ElementStore.Settled(); }));
    EXPECT_TRUE(GUIServer->ElementStore.ElementChanged(1));
    EXPECT_TRUE(GUIServer->ElementStore.ElementPicture(1).isNull()) << "drawn with no page watching";

    const std::string page = OpenPage();
    ASSERT_TRUE(WaitFor([&] { return Dirty(Poll(page)).count(1) == 1; }, testsupport::ScaledMs(2000)));
    EXPECT_TRUE(ShowsBar(Picture(Get(WebPort(), "/img/1?c=" + page)), 90));
    display->shown = 150;
    GUIServer->DisplayChanged(display->WebIndex);
    ASSERT_TRUE(WaitFor([&] { return Dirty(Poll(page)).count(1) == 1; }, testsupport::ScaledMs(2000)));
    EXPECT_TRUE(ShowsBar(Picture(Get(WebPort(), "/img/1?c=" + page)), 150));
}

// Large instruments reach the browser whole, while the store keeps only their PNGs: drawing and
// encoding them holds a few bands, not pictures of their size.
TEST_F(WebVisuPortTest, LargePicturesReachTheBrowserWholeAndOnlyTheirPngsAreKept) {
    constexpr int Side = 2500; // 25 MB a picture
    AddWebPort();
    std::vector<std::unique_ptr<PaintedDisplay>> large;
    for (int i = 0; i < 3; ++i)
        large.push_back(CellDisplay(sheets->Widget(0), Side));
    AddDisplay(0, "#1", 30, 40);
    const std::int64_t before = testsupport::HeapBytes();
    ASSERT_TRUE(Connect());
    const std::string page = OpenPage();
    const auto everyElementServed = [&] { return Dirty(Poll(page)) == std::set<int>{0, 1, 2, 3, 4}; };
    ASSERT_TRUE(WaitFor(everyElementServed, testsupport::ScaledMs(5000)));
    EXPECT_LT(testsupport::HeapBytes() - before, std::int64_t(16) << 20);

    for (int i = 1; i <= 3; ++i) {
        const QImage served = Picture(Get(WebPort(), "/img/" + std::to_string(i) + "?c=" + page));
        const QImage shown = large[std::size_t(i - 1)]->grab().toImage();
        EXPECT_EQ(served.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32))
            << i;
    }
    EXPECT_FALSE(ShowsBar(Picture(Get(WebPort(), "/img/4?c=" + page)), 150));
}

// A PNG the budget has no room for reaches the browser coarser, at the element's own size: the
// finest blocks of pixels that fit. When not even one colour fits, there is no picture; the
// browser shows the sheet there.
TEST_F(WebVisuPortTest, APictureBeyondTheBudgetReachesTheBrowserCoarserAtItsSize) {
    struct TBudget {
        qint64 kept = TElementStore::Budget;
        ~TBudget() { TElementStore::Budget = kept; }
    } restore;
    // 300: its PNG takes more than 270 KB; 1100: over 4 MB drawn, so drawn band by band, and its
    // PNG takes more than 3 MB.
    const struct {
        int side;
        qint64 budget;
        bool served;
    } cases[] = {{300, 100 << 10, true}, {300, 64, false}, {1100, 2 << 20, true}, {1100, 64, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " " + std::to_string(c.budget));
        const int Side = c.side;
        TElementStore::Budget = c.budget;
        AddWebPort();
        const std::unique_ptr<PaintedDisplay> noise = NoiseDisplay(sheets->Widget(0), Side);
        ASSERT_TRUE(Connect());
        const std::string page = OpenPage();
        ASSERT_TRUE(WaitFor([] { return GUIServer->ElementStore.Settled(); }, testsupport::ScaledMs(5000)));
        EXPECT_EQ(Dirty(Poll(page)).count(1), c.served ? 1u : 0u);
        if (c.served) {
            const QImage served = Picture(Get(WebPort(), "/img/1?c=" + page));
            ASSERT_EQ(served.size(), QSize(Side, Side));
            const int grain = GUIServer->ElementStore.ElementGrain(1);
            EXPECT_GT(grain, 1);
            const QImage shown = noise->grab().toImage();
            for (int y = 0; y < Side; y += 37)
                for (int x = 0; x < Side; x += 23)
                    ASSERT_EQ(served.pixel(x, y), shown.pixel(x - x % grain, y - y % grain)) << x << "," << y;
        } else {
            EXPECT_EQ(Get(WebPort(), "/img/1?c=" + page).Status(), 404);
        }
        EXPECT_LE(GUIServer->ElementStore.HeldBytes(), c.budget);
        terminal->Disconnect();
        TOVPort::FreeAllPorts();
    }
}

} // namespace
