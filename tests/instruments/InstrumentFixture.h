#pragma once

#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"
#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uColors.h"
#include "tests/support/ProgramCore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace insttest {

// The smallest instrument: it shows nothing but counts its display updates and remembers what
// each one read. It sends through the base's send check like every sending instrument.
class TestInstrument : public TOVAnimElement {
public:
    TestInstrument(QWidget* owner, std::int32_t kind, std::string_view source) : TOVAnimElement(owner) {
        SourceKind = kind;
        RefreshFlag = true;
        InternalName = "OVTest";
        SetSource(std::string(source));
        resize(200, 40);
        MakeEditImage();
    }
    // Its SetValue writes its own fields, so it leaves the channels before they go.
    ~TestInstrument() override { Unregister(); }

    using TOVElement::SetValue;
    void SetValue(double x) override {
        TOVElement::SetValue(x);
        received.fetch_add(1, std::memory_order_relaxed);
        if (postsOutput) PostSetOutput(this, x > 0);
    }
    void UpdateDisplay() override {
        TOVElement::UpdateDisplay();
        ++updates;
        shownNumber = Value();
        shownText = GetStringValue();
        if (onUpdate) onUpdate();
    }
    void SetOutput(bool on) override { outputs.push_back(on); }
    void StreamStart() override { ++streamStarts; }

    bool postsOutput = false; // switches its output from the delivering thread, as an LED row does
    std::atomic<int> received{0};
    int updates = 0;
    double shownNumber = 0;
    std::string shownText;
    std::vector<bool> outputs;
    int streamStarts = 0;
    std::function<void()> onUpdate; // runs inside UpdateDisplay, after the value was read
};

// Sheets that record their element list; one element may be put on a sheet that is not shown.
class RecordingSheets : public TSheetHooks {
public:
    RecordingSheets() { InstallSheetHooks(this); }
    ~RecordingSheets() override { InstallSheetHooks(nullptr); }
    void AddElement(TOVElement* e) override { list.push_back(e); }
    void RemoveElement(TOVElement* e) override { std::erase(list, e); }
    std::vector<TOVElement*> Elements() override { return list; }
    bool OnCurrentSheet(const TOVElement* e) override { return e != hiddenSheetElement; }

    std::vector<TOVElement*> list;
    const TOVElement* hiddenSheetElement = nullptr;
};

// The web visualisation's display-changed hook, recording the indices it is told of.
class RecordingWebVisu : public TWebVisuHooks {
public:
    RecordingWebVisu() { InstallWebVisuHooks(this); }
    ~RecordingWebVisu() override { InstallWebVisuHooks(nullptr); }
    void DisplayChanged(int index) override { changed.push_back(index); }
    std::vector<int> changed;
};

// Connected ports that carry every channel, or none.
class TestPorts : public TPortHooks {
public:
    bool HasPortForChannel(std::int32_t) override { return carries; }
    bool carries = true;
};

// A channel store of its own as Terminal, the expression tables, the compile driver and the
// instrument hooks installed, and a sheet stand-in that owns the instruments.
class InstrumentTest : public testing::Test, protected testsupport::ProgramCore {
protected:
    void SetUp() override {
        InstallPortHooks(&ports);
        sheet->resize(400, 300);
    }
    // The instruments go while the test's hooks are still there; the rest goes with ProgramCore.
    void TearDown() override {
        terminal->Disconnect();
        TOVElement::HideCompileStateAll();
        sheet.reset();
    }

    TestInstrument* Add(std::int32_t kind, std::string_view source) {
        return new TestInstrument(sheet.get(), kind, source);
    }

    bool Parse(std::string_view frame) {
        bool ok = false;
        terminal->ParseFrame(frame, nullptr, true, ok);
        return ok;
    }

    TestPorts ports;
};

inline TColor PixelAt(QWidget& w, int x, int y) {
    return FromQColor(w.grab().toImage().pixelColor(x, y));
}

} // namespace insttest
