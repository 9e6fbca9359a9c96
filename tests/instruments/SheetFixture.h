#pragma once

#include "instruments/uInstrumentRecords.h"
#include "persistence/uFileLoader.h"
#include "persistence/uMessageSink.h"
#include "platform/uPictureStore.h"
#include "tests/instruments/InstrumentFixture.h"
#include "tests/support/TestWait.h"
#include "workspace/uRunSheet.h"

#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <mutex>
#include <span>
#include <sstream>

namespace insttest {

// Ports that carry every channel (or none) and record every frame the transmit thread hands on.
class RecordingPorts : public TPortHooks {
public:
    bool HasPortForChannel(std::int32_t) override { return carries; }
    void SendToAll(std::int32_t, std::string_view frame) override {
        std::lock_guard guard(lock);
        frames.emplace_back(frame);
    }
    std::vector<std::string> Frames() const {
        std::lock_guard guard(lock);
        return frames;
    }
    std::size_t Count() const {
        std::lock_guard guard(lock);
        return frames.size();
    }
    void Clear() {
        std::lock_guard guard(lock);
        frames.clear();
    }

    std::atomic<bool> carries{true};

private:
    mutable std::mutex lock;
    std::vector<std::string> frames;
};

// Keeps the messages that would be shown in a box, while it lives.
class RecordingMessages : public TMessageSink {
public:
    RecordingMessages() { InstallMessageSink(this); }
    ~RecordingMessages() override { InstallMessageSink(nullptr); }
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

// The room the pictures have left, while it lives: the rest of the budget is taken, as by
// pictures held elsewhere, so a picture that the whole budget would hold is left out for want of
// room, not refused as too large.
class PictureBudget {
public:
    explicit PictureBudget(qint64 room) { taken.Take(std::max<qint64>(0, TPictureStore::Room() - room)); }

private:
    TPictureStore::TReservation taken;
};

// One sheet, current and shown, that new instruments are created on.
class OneSheet : public RecordingSheets {
public:
    QWidget* CurrentSheetWidget() override { return widget; }
    QWidget* widget = nullptr;
};

// An element's input and output sources, whether it is disabled, and the frame colour the compile
// state gives it.
struct StateCase {
    const char* in;
    const char* out;
    bool disabled;
    TColor frame;
};

// The instrument fixture with the instruments' sections declared, a shown current sheet, a run
// sheet for messages from other threads, and ports that record what is sent.
class SheetTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        InstallPortHooks(&sent);
        sheets.widget = sheet.get();
        sheet->show();
        InitFileLoader();
        RegisterInstrumentRecords();
        TOVElement::RegisterElementRecords();
        TFileLoad::ProjectFile = dir.filePath("project.visu").toStdString();
        TFileLoad::ProjectPath = dir.path().toStdString() + "/";
    }
    void TearDown() override {
        InstrumentTest::TearDown();
        for (int kind = 0; kind < int(TElementRecord::Count); ++kind)
            TOVElement::SetElementRecord(TElementRecord(kind), nullptr);
        InitFileLoader();
        TFileLoad::ProjectFile.clear();
        TFileLoad::ProjectPath.clear();
    }

    void Connect() {
        CompileAndInit();
        terminal->Connect();
        ASSERT_TRUE(terminal->Connected());
    }

    // Makes an element for each case with add(in, out), compiles them all, shows the compile state
    // and checks the frame each one shows.
    template <class Add> void ExpectCompileStates(std::span<const StateCase> cases, Add add) {
        std::vector<TOVElement*> elements;
        for (const StateCase& c : cases) {
            elements.push_back(add(c.in, c.out));
            elements.back()->SetDisabled(c.disabled);
        }
        CompileAndInit();
        TOVElement::ShowCompileStateAll();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            SCOPED_TRACE(std::string(cases[i].in) + " / " + cases[i].out);
            EXPECT_EQ(PixelAt(*elements[i], 1, 30), cases[i].frame);
        }
    }

    // Waits until at least n frames went out, then a little longer for any unexpected extra.
    std::vector<std::string> SentFrames(std::size_t n) {
        testsupport::WaitFor([&] { return sent.Count() >= n; }, 3000);
        testsupport::WaitFor([] { return false; }, 40);
        return sent.Frames();
    }

    // The sections of the elements as the project file holds them.
    std::string Save(const std::vector<TOVElement*>& elements) {
        bool ok = false;
        TFileLoad::OpenWrite(ok);
        EXPECT_TRUE(ok);
        for (TOVElement* e : elements) {
            TFileLoad::CurrentObject = e;
            e->Section->SaveSet();
        }
        EXPECT_TRUE(TFileLoad::CloseWrite());
        TFileLoad::CurrentObject = nullptr;
        return ReadFile(TFileLoad::ProjectFile);
    }

    // Loads the project file; the new elements, in file order.
    std::vector<TOVElement*> Load() {
        const std::size_t before = sheets.list.size();
        bool ok = false;
        TFileLoad::ReadFile(ok);
        EXPECT_TRUE(ok);
        TFileLoad::LoadSections();
        TFileLoad::ClearLines();
        std::vector<TOVElement*> loaded;
        for (std::size_t i = before; i < sheets.list.size(); ++i)
            if (!sheets.list[i]->Attached) loaded.push_back(sheets.list[i]);
        return loaded;
    }

    // A file of the test's folder with the text.
    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    OneSheet sheets;
    RecordingPorts sent;
    TRunSheet runSheet;
    QTemporaryDir dir;
};

// Joins lines with the file's line ends.
inline std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines)
        text.append(line).append("\r\n");
    return text;
}

// Whether any pixel of the area differs clearly from the colour: something is drawn there.
inline bool InkIn(const QImage& image, const QRect& area, TColor background) {
    const QColor bg = ToQColor(background);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green()) +
                    std::abs(c.blue() - bg.blue()) >
                90)
                return true;
        }
    return false;
}

} // namespace insttest
