#pragma once

#include "interfaces/uOVPorts.h"
#include "tests/instruments/SheetFixture.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/LoopbackServer.h"

#include <QMouseEvent>

namespace insttest {

// The sheet fixture with the program's TCP server port on loopback and a remote station
// connected to it, so that tests see the frames as a station receives them.
class WireTest : public SheetTest {
protected:
    // Closes every frame the station reads; sent on a channel every port carries.
    static constexpr const char* EndMark = "#49SEnde;";

    void SetUp() override {
        SheetTest::SetUp();
        InitPorts();
        port = loopback::FreePort();
        server = testsupport::LoopbackServer(port);
    }
    void TearDown() override {
        terminal->Disconnect();
        TOVPort::FreeAllPorts();
        SheetTest::TearDown();
    }

    // Compiles, connects and lets the station in.
    void ConnectStation() {
        CompileAndInit();
        terminal->Connect();
        ASSERT_TRUE(terminal->Connected());
        ASSERT_TRUE(station.Connect(port));
        ASSERT_TRUE(testsupport::WaitFor([&] { return server->ClientCount() == 1; }));
    }

    // The frames the station received since the last call. A mark sent after them on the same
    // queue ends them, so no fixed wait decides that nothing more comes.
    std::vector<std::string> Wire() {
        bool ok = false;
        terminal->SendRaw(49, EndMark, ok);
        EXPECT_TRUE(ok);
        station.ReadUntil(EndMark);
        std::string& received = station.received;
        const std::size_t end = received.find(EndMark);
        std::vector<std::string> frames;
        if (end == std::string::npos) {
            ADD_FAILURE() << "the end mark did not arrive";
            return frames;
        }
        std::size_t at = 0;
        for (std::size_t semicolon; (semicolon = received.find(';', at)) < end; at = semicolon + 1)
            frames.push_back(received.substr(at, semicolon + 1 - at));
        received.erase(0, end + std::string_view(EndMark).size());
        return frames;
    }

    int port = 0;
    TTCPServer* server = nullptr;
    loopback::TPeer station;
};

// The colour of the newest send animation bar of an element (it starts 80 pixels left of the
// right edge, 40 wide, along the top).
inline TColor Bar(QWidget& e) {
    return PixelAt(e, std::max(e.width() - 60, 2), 2);
}

// A mouse event sent straight to the widget; buttons are those held after it.
inline void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
                  Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

inline void Enter(QWidget* w) {
    QEnterEvent e(QPointF(1, 1), QPointF(w->mapTo(w->window(), QPoint(1, 1))),
                  QPointF(w->mapToGlobal(QPoint(1, 1))));
    QCoreApplication::sendEvent(w, &e);
}

inline void Leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace insttest
