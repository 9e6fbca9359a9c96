#pragma once

#include "channels/uNumConvert.h"
#include "instruments/uOVChart.h"
#include "instruments/uPaintedLabel.h"
#include "instruments/uPlotWidget.h"
#include "interfaces/uOVPorts.h"
#include "interfaces/uTCPServerPort.h"
#include "tests/instruments/SheetFixture.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/LoopbackServer.h"

#include <QTest>
#include <chrono>
#include <thread>

namespace charttest {

// Records the loss notices the heartbeat shows.
class NoticeWindow : public TMainWindowHooks {
public:
    void SetNoticeEnabled(TNotice notice, bool enabled) override {
        if (notice == TNotice::RecvLoss && enabled) receiveLossShown = true;
    }
    bool receiveLossShown = false;
};

// The sheet fixture with "." as decimal mark and, on demand, the program connected through its
// TCP server port on loopback to a station that sends frames.
class ChartTest : public insttest::SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        decimalMark = UserDecimalMark();
        SetUserDecimalMark('.');
        NotifyFlags.RecvLoss = false;
        InstallMainWindowHooks(&window);
    }
    void TearDown() override {
        station.Close();
        terminal->Disconnect();
        TOVPort::FreeAllPorts();
        SheetTest::TearDown();
        InstallMainWindowHooks(nullptr);
        SetUserDecimalMark(decimalMark);
        NotifyFlags.RecvLoss = false;
        TFileLoad::CurrentItemIndex = 0;
    }

    // Compiles, connects the program with its TCP server port as the only interface, and
    // connects the station to it.
    void ConnectStation() {
        InitPorts();
        const int port = loopback::FreePort();
        server = testsupport::LoopbackServer(port);
        Connect();
        ASSERT_TRUE(station.Connect(port));
        ASSERT_TRUE(testsupport::WaitFor([&] { return server->ClientCount() == 1; }));
    }
    void Send(std::string_view frames) { ASSERT_TRUE(station.Send(frames)); }

    double Value(int channel) {
        std::lock_guard guard(terminal->ValuesLock);
        return terminal->Kanal[channel].Value;
    }
    // Waits without running the event loop, so no heartbeat drains a chart meanwhile.
    static bool WaitQuietly(const std::function<bool()>& cond, int timeoutMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Item accessors act on CurrentItemIndex, as the file reader and the property rows set it.
    template <class Chart, class Setter, class Value>
    static void SetItem(Chart* c, int n, Setter set, Value v) {
        TFileLoad::CurrentItemIndex = n;
        (c->*set)(v);
    }

    static const std::vector<double>& Xs(TOVChart& c, int curve) { return c.Plot().Series(curve - 1).X; }
    static const std::vector<double>& Ys(TOVChart& c, int curve) { return c.Plot().Series(curve - 1).Y; }
    static TColor PlotPixel(TOVChart& c, QPoint p) {
        return FromQColor(c.Plot().grab().toImage().pixelColor(p));
    }
    // Whether the colour is at p or next to it (a line may pass one pixel beside the exact point).
    static bool ColourNear(TOVChart& c, QPoint p, TColor colour) {
        const QImage image = c.Plot().grab().toImage();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (FromQColor(image.pixelColor(p + QPoint(dx, dy))) == colour) return true;
        return false;
    }
    // Drags a zoom rectangle over the middle of the plot; clicking restores the full view.
    static void ZoomIn(TOVChart& c) {
        const QRect r = c.Plot().PlotRect();
        const QPoint from = r.center() - QPoint(20, 20);
        const QPoint to = r.center() + QPoint(20, 20);
        QTest::mousePress(&c.Plot(), Qt::LeftButton, {}, from);
        QTest::mouseMove(&c.Plot(), to);
        QTest::mouseRelease(&c.Plot(), Qt::LeftButton, {}, to);
    }
    static void Restore(TOVChart& c) {
        QTest::mouseClick(&c.Plot(), Qt::LeftButton, {}, c.Plot().PlotRect().center());
    }

    loopback::TPeer station;
    TTCPServer* server = nullptr;
    NoticeWindow window;
    char decimalMark = '.';
};

} // namespace charttest
