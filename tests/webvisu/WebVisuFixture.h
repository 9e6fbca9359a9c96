#pragma once

#include "channels/uNotifyFlags.h"
#include "expression/uCompileDriver.h"
#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "interfaces/uWebVisuPort.h"
#include "tests/interfaces/PortFixture.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/ProgramCore.h"
#include "tests/support/WidgetSheets.h"
#include "webvisu/uLCLGUIServer.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace webtest {

constexpr TColor BarColor = 0xFF0000; // blue

// A display that draws its last shown number as a blue bar of that many pixels, 10 high at y 15,
// on white, and tells the web visualisation after each update as instruments do.
class BarDisplay : public TOVElement {
public:
    BarDisplay(QWidget* sheet, std::string_view source, int x = 20, int y = 20) : TOVElement(sheet) {
        SourceKind = skNumber;
        RefreshFlag = true;
        InternalName = "OVBarDisplay";
        SetSource(std::string(source));
        setGeometry(x, y, 200, 40);
        show();
    }
    ~BarDisplay() override { Unregister(); }

    void UpdateDisplay() override {
        TOVElement::UpdateDisplay();
        shown = Value();
        update();
        NotifyWebVisu(this);
    }

    double shown = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        TOVElement::paintEvent(event);
        QPainter p(this);
        p.fillRect(QRect(0, 15, int(std::clamp(shown, 0.0, 200.0)), 10), ToQColor(BarColor));
    }
};

// Room for a test's descriptors when hundreds of peers attack the server: both ends of every
// connection lie in the test's process.
inline void AllowManyConnections() {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::max(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
    setrlimit(RLIMIT_NOFILE, &files);
}

// A square display covered with noise, whose picture no compression makes much smaller: its PNG
// takes about 3 bytes a pixel.
class NoiseDisplay : public TOVElement {
public:
    NoiseDisplay(QWidget* sheet, int side, int x, int y)
        : TOVElement(sheet), noise(side, side, QImage::Format_RGB32) {
        InternalName = "OVNoiseDisplay";
        Fill();
        setGeometry(x, y, side, side);
        show();
    }

    // Other noise, told to the web visualisation as instruments tell an update.
    void Renew() {
        ++seed;
        Fill();
        update();
        NotifyWebVisu(this);
    }
    const QImage& Noise() const { return noise; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, noise);
    }

private:
    void Fill() {
        std::mt19937 random(seed);
        for (int row = 0; row < noise.height(); ++row) {
            auto* line = reinterpret_cast<quint32*>(noise.scanLine(row));
            for (int column = 0; column < noise.width(); ++column)
                line[column] = 0xFF000000u | (quint32(random()) & 0xFFFFFFu);
        }
    }

    QImage noise;
    std::mt19937::result_type seed = 1;
};

using Sheets = testsupport::WidgetSheets;

// Answers the notice as told and keeps the addresses shown.
class Ui : public TWebVisuUiHooks {
public:
    bool ConfirmServing() override {
        ++asked;
        return answer;
    }
    void ShowServing(const std::string& address) override { shown.push_back(address); }

    bool answer = true;
    int asked = 0;
    std::vector<std::string> shown;
};

// The program core (channel store, compile driver, refresh list) with the ports, the GUI server
// and two sheets; every test leaves no port, a stopped server and no consent behind.
class WebVisuTest : public testing::Test, protected testsupport::ProgramCore {
protected:
    void SetUp() override {
        NotifyFlags.SendLoss = NotifyFlags.RecvLoss = NotifyFlags.ConnLost = false;
        InstallPortPageHooks(&page);
        InstallMainWindowHooks(&window);
        InstallWebVisuUiHooks(&ui);
        InitPorts();
        CreateGUIServer();
        TWebVisuPort::ConsentGiven = false;
    }
    void TearDown() override {
        terminal->Disconnect();
        TOVPort::FreeAllPorts();
        TWebVisuPort::ConsentGiven = false;
        InstallWebVisuUiHooks(nullptr);
        InstallMainWindowHooks(nullptr);
        InstallPortPageHooks(nullptr);
        sheets.reset();
    }

    // A web port on 127.0.0.1 at a free port, refreshing browsers at the interval.
    TWebVisuPort* AddWebPort(int refreshMs = 500) {
        TWebVisuPort* web = TWebVisuPort::PortCreate();
        web->ip = "127.0.0.1";
        web->port = std::to_string(loopback::FreePort());
        web->SetRefresh(refreshMs);
        return web;
    }
    BarDisplay* AddDisplay(int sheet, std::string_view source, int x = 20, int y = 20) {
        const int shown = sheets->current;
        sheets->current = sheet;
        auto* display = new BarDisplay(sheets->Widget(sheet), source, x, y);
        sheets->current = shown;
        return display;
    }
    NoiseDisplay* AddNoise(int sheet, int side, int x, int y) {
        const int shown = sheets->current;
        sheets->current = sheet;
        auto* display = new NoiseDisplay(sheets->Widget(sheet), side, x, y);
        sheets->current = shown;
        return display;
    }
    // Compiles and connects; true when the program connected.
    bool Connect() {
        CompileAndInit();
        terminal->Connect();
        return terminal->Connected();
    }
    int WebPort() const { return GUIServer->ListeningPort(); }

    std::unique_ptr<Sheets> sheets = std::make_unique<Sheets>(2);
    ports::Page page;
    ports::Window window;
    Ui ui;
};

} // namespace webtest
