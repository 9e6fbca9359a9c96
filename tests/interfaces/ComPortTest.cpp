#include "PortFixture.h"
#include "PtyPair.h"
#include "interfaces/uComPort.h"
#include "platform/uSerialPorts.h"
#include "tests/support/TestWait.h"

#include <QThread>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <ctime>

namespace {

using ports::PortTest;
using testsupport::WaitFor;

class ComPortTest : public PortTest {
protected:
    void SetUp() override {
        PortTest::SetUp();
        ASSERT_TRUE(pair.Start());
        port = TComPort::PortCreate();
        port->PortName = pair.Device();
    }
    void TearDown() override {
        PortTest::TearDown();
        pair.Stop();
    }

    pty::TPtyPair pair;
    TComPort* port = nullptr;
};

TEST_F(ComPortTest, AFrameWrittenByteByByteWithPausesArrivesWhole) {
    port->PortName = pair.DeviceName(); // a bare name is looked up under /dev
    TOVPort::SetMonitoredPort(1);
    AddReceiver(5);
    terminal->Connect();
    ASSERT_TRUE(terminal->Connected());

    for (char c : std::string_view("x/#5F1;")) {
        pair.Write(std::string_view(&c, 1));
        QThread::msleep(25);
    }
    pair.Write("#5F2;");
    // The bytes are shown after their frames are parsed.
    ASSERT_TRUE(WaitFor([&] { return monitor.Raw() == "x/#5F1;#5F2;"; }));
    EXPECT_EQ(Value(5), 2);
    EXPECT_EQ(monitor.Received(), (std::vector<std::string>{"'#5F1;' x", "'#5F2;' x"}));
    EXPECT_EQ(evaluation.notified, 1); // "/" before the first frame keeps it silent
    EXPECT_EQ(monitor.BlockEnds(), 0);

    bool ok = false;
    terminal->SendString(6, "Test", ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(pair.ReadUntil("#6STest;"), "#6STest;");
}

struct LineCase {
    int baudRate;
    int dataBits;
    char parity;
    int stopBits;
};

// A pty keeps the speed, the stop bits and the parity kind, but always reads back 8 data bits
// without parity; those two are checked where the line is built (platform tests).
TEST_F(ComPortTest, TheLineSettingsReachTheDevice) {
    const int device = ::open(pair.Device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(device, 0);
    const LineCase cases[] = {
        {115200, 8, 'N', 0}, {7200, 7, 'E', 2}, {14400, 8, 'O', 0}, {300, 7, 'M', 2}, {921600, 8, 'S', 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.baudRate) + c.parity);
        port->BaudRate = c.baudRate;
        port->DataBits = c.dataBits;
        port->Parity = c.parity;
        port->StopBits = c.stopBits;
        port->Connect();
        ASSERT_TRUE(port->Connected);
        EXPECT_EQ(TileOf(port).indicator, 0x008000u);
        const pty::TLine line = pty::DeviceLine(device);
        EXPECT_EQ(line.speed, unsigned(c.baudRate));
        EXPECT_EQ((line.cflag & CSTOPB) != 0, c.stopBits == 2);
        EXPECT_EQ((line.cflag & PARODD) != 0, c.parity == 'O' || c.parity == 'M');
        EXPECT_EQ((line.cflag & CMSPAR) != 0, c.parity == 'M' || c.parity == 'S');
        EXPECT_EQ(line.cflag & CRTSCTS, 0u);
        port->Disconnect();
    }
    ::close(device);
}

TEST_F(ComPortTest, AMissingDeviceOrAnUnsettableLineFailsToConnectAndShowsRed) {
    struct FailCase {
        const char* name;
        void (*set)(TComPort&);
        // The failed step as the tile names it.
        const char* step;
    };
    const FailCase cases[] = {
        {"missing device", [](TComPort& p) { p.PortName = "COM5"; }, "Öffnen von COM5: "},
        {"not a terminal", [](TComPort& p) { p.PortName = "/dev/null"; }, "Öffnen von /dev/null: "},
        {"one and a half stop bits", [](TComPort& p) { p.StopBits = 1; }, "Einstellen von "},
        {"six data bits", [](TComPort& p) { p.DataBits = 6; }, "Einstellen von "},
        {"unknown parity", [](TComPort& p) { p.Parity = 'X'; }, "Einstellen von "},
        {"baud rate 0", [](TComPort& p) { p.BaudRate = 0; }, "Einstellen von "},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        TOVPort::FreeAllPorts();
        port = TComPort::PortCreate();
        port->PortName = pair.Device();
        c.set(*port);
        ExpectConnectFails(port, c.step);
    }
}

// A new port names the first serial port the system lists, or the usual USB adapter when it
// lists none.
TEST_F(ComPortTest, ANewPortNamesAPresentPortOrTheUsualAdapter) {
    const std::vector<std::string> present = PresentSerialPorts();
    const std::string expected = present.empty() ? "/dev/ttyUSB0" : present.front();
    EXPECT_EQ(TComPort::PortCreate()->GetDescription(), expected + " | 115200");
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

TEST_F(ComPortTest, TheOtherEndClosingCompletesTheOpenFrameAndDisconnectsWithoutSpinning) {
    TOVPort::SetMonitoredPort(1);
    terminal->Connect();
    ASSERT_TRUE(terminal->Connected());
    pair.Write("#5F12");
    ASSERT_TRUE(WaitFor([&] { return monitor.Raw() == "#5F12"; }));

    pair.Stop();
    // No events run here, so the loss check waits while the device keeps failing.
    const double start = CpuSeconds();
    QThread::msleep(300);
    EXPECT_LT(CpuSeconds() - start, 0.1);
    EXPECT_TRUE(port->Connected);

    ASSERT_TRUE(WaitFor([&] { return !terminal->Connected(); }));
    EXPECT_EQ(Value(5), 12);
    EXPECT_EQ(monitor.Received(), std::vector<std::string>{"'#5F12;'"});
    EXPECT_FALSE(port->Connected);
    EXPECT_TRUE(window.connectionLostShown);
    EXPECT_EQ(monitor.StreamEnds(), 1);
}

} // namespace
