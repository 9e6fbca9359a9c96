#include "WebVisuFixture.h"
#include "instruments/uMouseLabel.h"
#include "instruments/uOVAnalogDisp.h"
#include "instruments/uOVBMPButton.h"
#include "instruments/uOVBMPSlider.h"
#include "instruments/uOVBMPSwitch.h"
#include "instruments/uOVBargraph.h"
#include "instruments/uOVBeep.h"
#include "instruments/uOVBlinkLED.h"
#include "instruments/uOVButton.h"
#include "instruments/uOVClock.h"
#include "instruments/uOVConsole.h"
#include "instruments/uOVFileRec.h"
#include "instruments/uOVInOut.h"
#include "instruments/uOVLED.h"
#include "instruments/uOVLUT.h"
#include "instruments/uOVMultiLED.h"
#include "instruments/uOVNumericDisp.h"
#include "instruments/uOVNumericOut.h"
#include "instruments/uOVPicture.h"
#include "instruments/uOVRemoteLabel.h"
#include "instruments/uOVStringSend.h"
#include "instruments/uOVSwitch.h"
#include "instruments/uOVTimeChart.h"
#include "instruments/uOVTrayIcon.h"
#include "instruments/uOVXYChart.h"
#include "instruments/uPlotWidget.h"
#include "instruments/uSendAnim.h"
#include "instruments/uSwitch.h"
#include "tests/support/HttpClient.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestWait.h"
#include "workspace/uRunSheet.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>

#include <functional>
#include <map>
#include <set>
#include <string>

// Whatever changes how an instrument looks in the window (a station's value, a control channel,
// a click, a key, a drag, a timer of its own) reaches the page of the web visualisation: its poll
// names the instrument and the picture it then fetches shows it as the window does.

namespace {

using httpclient::Get;
using httpclient::HttpReply;
using webtest::WebVisuTest;

constexpr TColor PressedFace = 0xFAB387; // a drawn switch that is down

// The picture as its PNG holds it; null for any other answer.
QImage Picture(const HttpReply& reply) {
    if (reply.Status() != 200) return {};
    return QImage::fromData(QByteArray::fromStdString(reply.body), "PNG");
}

// The instrument as the window shows it.
QImage Shown(QWidget& instrument) {
    return instrument.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A mouse event sent straight to the widget; buttons are those held after it.
void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), QPointF(w.mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

// How many pixels of two pictures of one size differ; all of the larger one's when the sizes differ.
qint64 PixelsApart(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return qint64(std::max(a.width(), b.width())) * std::max(a.height(), b.height());
    qint64 apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            apart += a.pixel(x, y) != b.pixel(x, y);
    return apart;
}

// Gives the sheet a background picture: colours that change across it, light and dark, so that
// text is blended onto pixels of every kind.
void SetPictureBackground(QWidget& sheet) {
    QImage picture(240, 160, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient across(0, 0, picture.width(), picture.height());
    across.setColorAt(0, QColor(0x20, 0x40, 0x90));
    across.setColorAt(0.5, QColor(0xF0, 0xD0, 0x40));
    across.setColorAt(1, QColor(0x30, 0x90, 0x50));
    p.fillRect(picture.rect(), across);
    QPalette palette = sheet.palette();
    palette.setBrush(QPalette::Window, QBrush(picture));
    sheet.setPalette(palette);
}

// The window's pixels in the area, as last painted.
QImage WindowShows(QWidget& window, const QRect& area) {
    return window.screen()
        ->grabWindow(window.winId(), area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

TFontData NotoSansCJK() {
    TFontData font;
    font.Name = "Noto Sans CJK SC";
    return font;
}

// A remote label on the sheet shown, in the font and area given, showing "温度计" on a background
// of no colour.
TOVRemoteLabel* ChineseLabelOfNoBackground(const TFontData& font, const QRect& area) {
    TOVRemoteLabel* label = TOVRemoteLabel::ElemCreate();
    if (!label) return nullptr;
    label->SetFont(font);
    label->SetInitText("温度计");
    label->SetBckGndColor(clNone);
    label->setGeometry(area);
    return label;
}

// The send animation's bar of the given colour somewhere along the top edge.
bool ShowsBar(const QImage& picture, TColor color) {
    if (picture.height() < TAnim::BarHeight) return false;
    for (int x = 0; x < picture.width(); ++x)
        if (FromQColor(picture.pixelColor(x, TAnim::BarHeight / 2)) == color) return true;
    return false;
}

class WebVisuInstrumentLookTest : public WebVisuTest {
protected:
    void SetUp() override {
        WebVisuTest::SetUp();
        stationPort = loopback::FreePort();
        server = testsupport::LoopbackServer(stationPort);
        AddWebPort(100);
        // Shown as in the program: the forwarding element shows its activity only then. A steady
        // cursor in a focused edit field leaves no blinking for a picture to race.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        sheets->Widget(0)->show();
    }
    void TearDown() override {
        QGuiApplication::styleHints()->setCursorFlashTime(flashTime);
        WebVisuTest::TearDown();
    }

    // Compiles and connects, lets the station in and opens a page.
    void Start() {
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(station.Connect(stationPort));
        ASSERT_TRUE(testsupport::WaitFor([&] { return server->ClientCount() == 1; }));
        const HttpReply layout = Get(WebPort(), "/layout");
        ASSERT_EQ(layout.Status(), 200);
        page = std::to_string(qint64(httpclient::Json(layout)["c"].toDouble()));
        laid.clear();
    }

    // Each time the page's poll names the element, fetches its picture (as its PNG holds it), until
    // one satisfies `shows` (true) or the time is up (false); `again` runs before each poll.
    bool PageServes(int element, const std::function<bool(const QImage&)>& shows,
                    const std::function<void()>& again = {}) {
        const std::string index = std::to_string(element);
        return testsupport::WaitFor(
            [&] {
                if (again) again();
                const QJsonObject poll = httpclient::Json(Get(WebPort(), "/poll?c=" + page));
                bool named = false;
                for (const QJsonValue& v : poll["d"].toArray())
                    named |= v.toInt() == element;
                if (!named) return false;
                const QImage picture = Picture(Get(WebPort(), "/img/" + index + "?c=" + page));
                return !picture.isNull() && shows(picture);
            },
            testsupport::ScaledMs(5000));
    }
    // Likewise, the pictures without their alpha; the picture that satisfied goes to `served`.
    bool PageShows(const TOVElement& e, const std::function<bool(const QImage&)>& shows,
                   const std::function<void()>& again = {}, QImage* served = nullptr) {
        return PageServes(
            e.WebIndex,
            [&](const QImage& png) {
                const QImage picture = png.convertToFormat(QImage::Format_RGB32);
                if (!shows(picture)) return false;
                if (served) *served = picture;
                return true;
            },
            again);
    }
    // Until the page shows the area of sheet 0 as the window does: the latest picture of each
    // element its polls named, laid over the sheet's (element 0) in the instruments' order, each
    // blended by its alpha as a browser lays one picture over another. The pixels that still
    // differ are counted in `apart`.
    bool PageShowsAreaAsWindow(const std::vector<TOVElement*>& instruments, const QRect& area,
                               qint64& apart) {
        QWidget& sheet = *sheets->Widget(0);
        QImage shown;
        const bool same = testsupport::WaitFor(
            [&] {
                const QJsonObject poll = httpclient::Json(Get(WebPort(), "/poll?c=" + page));
                for (const QJsonValue& v : poll["d"].toArray()) {
                    const QImage picture =
                        Picture(Get(WebPort(), "/img/" + std::to_string(v.toInt()) + "?c=" + page));
                    if (!picture.isNull()) laid[v.toInt()] = picture;
                }
                if (!laid.contains(0)) return false;
                QImage page = laid[0].convertToFormat(QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&page);
                for (const TOVElement* e : instruments) {
                    if (!laid.contains(e->WebIndex)) return false;
                    painter.drawImage(e->pos(), laid[e->WebIndex]);
                }
                painter.end();
                shown = page.copy(area).convertToFormat(QImage::Format_RGB32);
                return shown == WindowShows(sheet, area);
            },
            testsupport::ScaledMs(5000));
        apart = PixelsApart(shown, WindowShows(sheet, area));
        return same;
    }
    // Until the page shows the element as the window does; that picture goes to `served`.
    bool PageShowsAsWindow(TOVElement& e, QImage& served) {
        return PageShows(
            e, [&](const QImage& p) { return p == Shown(e); }, {}, &served);
    }

    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    // The latest picture the page fetched of each element.
    std::map<int, QImage> laid;
    TRunSheet runSheet; // takes the messages of the receive threads
    int stationPort = 0;
    TTCPServer* server = nullptr;
    loopback::TPeer station;
    std::string page;
};

bool Pressed(const QImage& picture, const TOVSwitch& bar, int i) {
    const QPoint inside = bar.Switch(i).geometry().topLeft() + QPoint(3, 3);
    return FromQColor(picture.pixelColor(inside)) == PressedFace;
}

// The testers' case: a station sets the switch bar through its control channel, and the user
// clicks another switch; the page follows both.
TEST_F(WebVisuInstrumentLookTest, ASwitchBarSetByItsControlChannelOrByAClickShowsItOnThePage) {
    TOVSwitch* bar = TOVSwitch::ElemCreate();
    bar->move(20, 20);
    bar->SetSource("#5");
    bar->SetControlSource("#8");
    bar->SetSwitchQty(3);
    Start();
    const auto onlyPressed = [bar](int pressed) {
        return [bar, pressed](const QImage& p) {
            for (int i = 0; i < 3; ++i)
                if (Pressed(p, *bar, i) != (i == pressed)) return false;
            return true;
        };
    };
    ASSERT_TRUE(PageShows(*bar, onlyPressed(0)));

    station.Send("#8F2;");
    EXPECT_TRUE(PageShows(*bar, onlyPressed(2))) << "the control channel";
    EXPECT_EQ(bar->PressedIndex(), 2);

    QTest::mouseClick(&bar->Switch(1), Qt::LeftButton);
    EXPECT_TRUE(PageShows(*bar, onlyPressed(1))) << "the click";
    EXPECT_NE(station.ReadUntil("#5F1;").find("#5F1;"), std::string::npos);
}

struct LookCase {
    const char* what;
    std::function<TOVElement*()> make;
    // Before the first picture: what the instrument shows to begin with.
    std::function<void(loopback::TPeer& station, TOVElement&)> prepare = {};
    // What a user or the station does.
    std::function<void(loopback::TPeer& station, TOVElement&)> act;
    // The activity indicators last only while there is activity: the station keeps it up.
    bool keepActing = false;
    // How the page's picture shows the change; by default as the window shows it.
    std::function<bool(const QImage& before, const QImage& served, TOVElement&)> shows = {};
};

// A picture other than the one before: the instrument as the window shows it now.
bool ShowsAsWindow(const QImage& before, const QImage& served, TOVElement& e) {
    return served != before && served == Shown(e);
}

template <class T> T* Made(TOVElement& e) {
    return static_cast<T*>(&e);
}

// A sender on the sheet shown, without its send animation.
template <class T> TOVElement* QuietSender() {
    T* e = T::ElemCreate();
    e->SetShowAnim(false);
    return e;
}

// Every instrument below changed its look and told nobody. The senders' send animation is off,
// so that the picture is the instrument's own; the forwarding element's is its activity.
TEST_F(WebVisuInstrumentLookTest, EveryChangeOfAnInstrumentsLookReachesThePage) {
    using Station = loopback::TPeer;
    const LookCase cases[] = {
        {.what = "bitmap switch, clicked",
         .make = QuietSender<TOVBmpSwitch>,
         .act =
             [](Station&, TOVElement& e) {
                 QTest::mouseClick(&Made<TOVBmpSwitch>(e)->TitleLabel(), Qt::LeftButton, {}, QPoint(10, 10));
             }},
        {.what = "bitmap slider, dragged",
         .make = QuietSender<TOVBmpSlider>,
         .act =
             [](Station&, TOVElement& e) {
                 auto* slider = Made<TOVBmpSlider>(e);
                 TMouseLabel& label = slider->TitleLabel();
                 const int x = slider->width() / 2;
                 const QPoint from = QPoint(x, slider->TrackEnd()) - label.pos();
                 const QPoint to = QPoint(x, (slider->TrackStart() + slider->TrackEnd()) / 2) - label.pos();
                 Mouse(label, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
                 Mouse(label, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
                 Mouse(label, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
             }},
        {.what = "numeric entry, typed into",
         .make = QuietSender<TOVNumericOut>,
         .act = [](Station&, TOVElement& e) { QTest::keyClicks(&Made<TOVNumericOut>(e)->Edit(), "42"); }},
        {.what = "text sender, typed into",
         .make = QuietSender<TOVStringSend>,
         .act = [](Station&, TOVElement& e) { QTest::keyClicks(&Made<TOVStringSend>(e)->Edit(), "Hallo"); }},
        {.what = "clocked output, the value it sent",
         .make =
             [] {
                 TOVElement* e = QuietSender<TOVClock>();
                 auto* clock = Made<TOVClock>(*e);
                 clock->SetInSource("#3");
                 clock->SetSource("#7");
                 clock->SetInterval(0.1);
                 clock->SetShowValue(true);
                 return e;
             },
         .act = [](Station& station, TOVElement&) { station.Send("#3F42;"); }},
        {.what = "forwarding element, its activity",
         .make =
             [] {
                 auto* e = TOVInOut::ElemCreate();
                 e->SetInSource("#10");
                 e->SetOutSource("#11");
                 e->SetShowAnim(true);
                 return e;
             },
         .act = [](Station& station, TOVElement&) { station.Send("#10F5;"); },
         .keepActing = true,
         .shows = [](const QImage& before, const QImage& served,
                     TOVElement&) { return !ShowsBar(before, clGreen) && ShowsBar(served, clGreen); }},
        {.what = "push button, held down",
         .make = QuietSender<TOVButton>,
         .act =
             [](Station&, TOVElement& e) {
                 Mouse(Made<TOVButton>(e)->Button(), QEvent::MouseButtonPress, QPoint(20, 10), Qt::LeftButton,
                       Qt::LeftButton);
             }},
        {.what = "bitmap button, held down",
         .make = QuietSender<TOVBmpButton>,
         .act =
             [](Station&, TOVElement& e) {
                 Mouse(Made<TOVBmpButton>(e)->TitleLabel(), QEvent::MouseButtonPress, QPoint(10, 10),
                       Qt::LeftButton, Qt::LeftButton);
             }},
        {.what = "beeper, sounding",
         .make =
             [] {
                 auto* e = TOVBeep::ElemCreate();
                 e->SetSource("#4");
                 return e;
             },
         .act = [](Station& station, TOVElement&) { station.Send("#4F1;"); }},
        {.what = "console, scrolled by the user",
         .make =
             [] {
                 auto* e = TOVConsole::ElemCreate();
                 e->SetSource("#2");
                 return e;
             },
         .prepare =
             [](Station& station, TOVElement& e) {
                 for (int i = 1; i <= 40; ++i)
                     station.Send("#2F" + std::to_string(i) + ";");
                 ASSERT_TRUE(
                     testsupport::WaitFor([&] { return Made<TOVConsole>(e)->Lines().size() == 40u; }));
             },
         .act =
             [](Station&, TOVElement& e) {
                 QScrollBar* bar = Made<TOVConsole>(e)->Box().verticalScrollBar();
                 bar->setValue(bar->minimum());
             }},
        {.what = "XY chart, zoomed by the user",
         .make = [] { return TOVXYChart::ElemCreate(); },
         .act =
             [](Station&, TOVElement& e) {
                 TPlotWidget& plot = Made<TOVXYChart>(e)->Plot();
                 const QPointF centre = plot.PlotRect().center();
                 QWheelEvent wheel(centre, plot.mapToGlobal(centre), {}, {0, 120}, Qt::NoButton,
                                   Qt::ControlModifier, Qt::NoScrollPhase, false);
                 QCoreApplication::sendEvent(&plot, &wheel);
             }},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.what);
        TOVElement* e = c.make();
        ASSERT_NE(e, nullptr);
        e->move(10, 10);
        Start();
        if (c.prepare) c.prepare(station, *e);
        QImage before;
        ASSERT_TRUE(PageShowsAsWindow(*e, before)) << "the page shows the instrument as the window does";

        c.act(station, *e);
        const auto again = c.keepActing ? std::function<void()>([&] { c.act(station, *e); }) : nullptr;
        const auto shows = c.shows ? c.shows : ShowsAsWindow;
        EXPECT_TRUE(PageShows(
            *e, [&](const QImage& p) { return shows(before, p, *e); }, again))
            << "the page's picture after the change";

        station.Close();
        terminal->Disconnect();
        delete e;
    }
}

template <class T> TOVElement* Made() {
    return T::ElemCreate();
}

// An instrument of every kind, each too large to be drawn whole at once, reaches the page pixel for
// pixel as the window shows it: its picture is drawn band by band from a recording of its look.
TEST_F(WebVisuInstrumentLookTest, ALargeInstrumentOfEveryKindReachesThePageAsTheWindowShowsIt) {
    const std::pair<const char*, TOVElement* (*)()> kinds[] = {
        {"analog gauge", Made<TOVAnalogDisp>},
        {"bitmap button", Made<TOVBmpButton>},
        {"bitmap slider", Made<TOVBmpSlider>},
        {"bitmap switch", Made<TOVBmpSwitch>},
        {"bar graph", Made<TOVBargraph>},
        {"beeper", Made<TOVBeep>},
        {"blink LED", Made<TOVBlinkLED>},
        {"push button", Made<TOVButton>},
        {"clocked output", Made<TOVClock>},
        {"console", Made<TOVConsole>},
        {"file recorder", Made<TOVFileRec>},
        {"forwarding element", Made<TOVInOut>},
        {"LED", Made<TOVLED>},
        {"lookup table", Made<TOVLUT>},
        {"LED row", Made<TOVMultiLED>},
        {"numeric display", Made<TOVNumericDisp>},
        {"numeric entry", Made<TOVNumericOut>},
        {"picture", Made<TOVPicture>},
        {"remote label", Made<TOVRemoteLabel>},
        {"text sender", Made<TOVStringSend>},
        {"switch bar", Made<TOVSwitch>},
        {"time chart", Made<TOVTimeChart>},
        {"tray icon", Made<TOVTrayIcon>},
        {"XY chart", Made<TOVXYChart>},
    };
    // Over 4 MB: drawn band by band.
    constexpr QSize Size(1600, 1200);
    std::vector<std::pair<const char*, TOVElement*>> made;
    for (const auto& [what, make] : kinds) {
        TOVElement* e = make();
        ASSERT_NE(e, nullptr) << what;
        e->SetName(std::string(what) + " gÄjy");
        e->resize(Size);
        made.emplace_back(what, e);
    }
    // The recorder writes a new file of its own, which no one is asked about.
    const QTemporaryDir records;
    for (const auto& [what, e] : made)
        if (auto* recorder = dynamic_cast<TOVFileRec*>(e))
            recorder->SetFile(records.filePath("record.dat").toStdString());
    // The time chart samples at its duty cycle, each sample another look: at its slowest it holds
    // still while a slower build draws its picture.
    for (const auto& [what, e] : made)
        if (auto* chart = dynamic_cast<TOVTimeChart*>(e)) chart->SetDutyCycle(TOVTimeChart::MaxDutyCycle);
    Start();
    for (const auto& [what, e] : made) {
        SCOPED_TRACE(what);
        QImage served;
        EXPECT_TRUE(PageShowsAsWindow(*e, served));
    }
}

// A caption in a font whose text the window blends gamma-corrected (Noto Sans CJK SC, chosen or
// standing in for characters the default font lacks) reaches the page as the window shows it, in a
// button drawn band by band from its recording.
TEST_F(WebVisuInstrumentLookTest, ALargeButtonsCaptionInACJKFontReachesThePageAsTheWindowShowsIt) {
    const TFontData cjk = NotoSansCJK();
    const struct {
        const char* what;
        TFontData font;
        const char* caption;
    } cases[] = {
        {"Noto Sans CJK SC chosen", cjk, "Taster gÄjy"},
        {"a Chinese caption in the default font", TFontData(), "温度计"},
    };
    std::vector<std::pair<const char*, TOVButton*>> buttons;
    for (const auto& c : cases) {
        TOVButton* button = TOVButton::ElemCreate();
        ASSERT_NE(button, nullptr);
        button->SetFont(c.font);
        button->SetName(c.caption);
        // Over 4 MB: drawn band by band.
        button->resize(1600, 1200);
        buttons.emplace_back(c.what, button);
    }
    Start();
    for (const auto& [what, button] : buttons) {
        SCOPED_TRACE(what);
        QImage served;
        EXPECT_TRUE(PageShows(*button,
                              [&](const QImage& p) {
                                  served = p;
                                  return p == Shown(*button);
                              }))
            << PixelsApart(served, Shown(*button)) << " pixels differ";
    }
}

// A remote label with Chinese text and a background of no colour, over a sheet with a picture: the
// window blends the text onto the picture, gamma-corrected as it blends Noto Sans CJK SC (chosen, or
// standing in for the characters the default font lacks). The page, laying the label's picture
// over the sheet's, shows it as the window does, whether the picture is drawn whole or band by band.
TEST_F(WebVisuInstrumentLookTest, ChineseTextOnABackgroundOfNoneReachesThePageAsTheWindowShowsIt) {
    const TFontData cjk = NotoSansCJK();
    const struct {
        const char* what;
        QSize size;
        TFontData font;
    } cases[] = {
        {"400 x 100, Noto Sans CJK SC", {400, 100}, cjk},
        {"400 x 100, the default font", {400, 100}, TFontData()},
        {"1600 x 1200, Noto Sans CJK SC", {1600, 1200}, cjk},
        {"1600 x 1200, the default font", {1600, 1200}, TFontData()},
    };
    sheets->Widget(0)->resize(1700, 1300);
    SetPictureBackground(*sheets->Widget(0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TOVRemoteLabel* label = ChineseLabelOfNoBackground(c.font, QRect(QPoint(30, 20), c.size));
        ASSERT_NE(label, nullptr);
        Start();
        qint64 apart = 0;
        EXPECT_TRUE(PageShowsAreaAsWindow({label}, label->geometry(), apart)) << apart << " pixels differ";

        station.Close();
        terminal->Disconnect();
        delete label;
    }
}

// A display under a remote label of no background colour that overlaps it: when the display's
// bar grows under the label's Chinese text, the page shows it through the label as the window
// does, the label's picture drawn anew over what now lies under it.
TEST_F(WebVisuInstrumentLookTest, AChangeUnderAnInstrumentOfNoBackgroundShowsThroughItOnThePage) {
    SetPictureBackground(*sheets->Widget(0));
    webtest::BarDisplay* display = AddDisplay(0, "#1", 20, 20);
    // Over the right part of the display, its text over where the bar grows.
    TOVRemoteLabel* label = ChineseLabelOfNoBackground(NotoSansCJK(), QRect(100, 10, 200, 60));
    ASSERT_NE(label, nullptr);
    Start();
    const QRect area = display->geometry() | label->geometry();
    qint64 apart = 0;
    ASSERT_TRUE(PageShowsAreaAsWindow({display, label}, area, apart)) << apart << " pixels differ";

    station.Send("#1F180;");
    ASSERT_TRUE(testsupport::WaitFor([&] { return display->shown == 180; }));
    EXPECT_TRUE(PageShowsAreaAsWindow({display, label}, area, apart)) << apart << " pixels differ";
}

// The bar is told as it comes and as it goes, not at each of its steps: a page that saw it
// does not keep it.
TEST_F(WebVisuInstrumentLookTest, TheSendAnimationsBarComesToThePageAndLeavesItWhenItEnds) {
    TOVInOut* e = TOVInOut::ElemCreate();
    e->move(10, 10);
    e->SetInSource("#10");
    e->SetOutSource("#11");
    e->SetShowAnim(true);
    Start();
    QImage before;
    ASSERT_TRUE(PageShowsAsWindow(*e, before));
    ASSERT_FALSE(ShowsBar(before, clGreen));

    const auto forward = [&] { station.Send("#10F5;"); };
    ASSERT_TRUE(PageShows(
        *e, [](const QImage& p) { return ShowsBar(p, clGreen); }, forward));
    EXPECT_TRUE(PageShows(*e, [&](const QImage& p) { return p == before; })) << "the bar is gone";
}

} // namespace
