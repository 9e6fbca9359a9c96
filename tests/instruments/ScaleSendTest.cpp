#include "tests/instruments/SheetFixture.h"

#include "instruments/uOVAnalogDisp.h"
#include "instruments/uOVBargraph.h"
#include "interfaces/uOVPorts.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/LoopbackServer.h"

#include <QTest>

namespace {

using insttest::PixelAt;
using insttest::SheetTest;

// The gauge and the bar graph on a sheet, sending through the program's TCP server port to a
// station on loopback.
class ScaleSendTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        InitPorts();
        port = loopback::FreePort();
        server = testsupport::LoopbackServer(port);
        gauge = TOVAnalogDisp::ElemCreate();
        gauge->SetMode(imOut);
        gauge->SetOutSource("#5");
        bar = TOVBargraph::ElemCreate();
        bar->move(0, 60);
        bar->SetMode(imOut);
        bar->SetOutSource("#6");
    }
    void TearDown() override {
        terminal->Disconnect();
        TOVPort::DisconnectAll();
        TOVPort::FreeAllPorts();
        SheetTest::TearDown();
    }

    // Presses and releases the left button at the point of the painter.
    static void Release(QWidget& painter, QPoint at) {
        QTest::mousePress(&painter, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&painter, Qt::LeftButton, {}, at);
    }

    int port = 0;
    TTCPServer* server = nullptr;
    TOVAnalogDisp* gauge = nullptr;
    TOVBargraph* bar = nullptr;
};

// Released at 37 % of their scales: the gauge sends 35 (20 knob steps), the bar graph 40 (10 steps).
// While disconnected nothing goes out and the yellow bar says so.
TEST_F(ScaleSendTest, ReleasedPositionsGoOutOnTheWire) {
    CompileAndInit();
    Release(gauge->Painter(), QPoint(75, 10));
    EXPECT_EQ(PixelAt(*gauge, 155, 2), clYellow);
    EXPECT_EQ(gauge->OutputElement().Value(), 35) << "the knob stays where it was released";
    Release(bar->Painter(), QPoint(19, 54));
    EXPECT_EQ(bar->Value(), 40);

    terminal->Connect();
    ASSERT_TRUE(terminal->Connected());
    loopback::TPeer station;
    ASSERT_TRUE(station.Connect(port));
    ASSERT_TRUE(testsupport::WaitFor([&] { return server->ClientCount() == 1; }));
    EXPECT_EQ(station.ReadFor(100), "") << "nothing was queued while disconnected";

    Release(gauge->Painter(), QPoint(75, 10));
    EXPECT_EQ(PixelAt(*gauge, 155, 2), clGreen);
    EXPECT_EQ(station.ReadUntil("#5F35;"), "#5F35;");
    station.received.clear();
    Release(bar->Painter(), QPoint(19, 54));
    EXPECT_EQ(station.ReadUntil("#6F40;"), "#6F40;");
}

} // namespace
