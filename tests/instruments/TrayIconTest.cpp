/*
 * Tests the tray icon instrument: how it picks its icon from the value and the connection state,
 * how it loads and shrinks pictures, how its panel is laid out, how it takes tray mode, how it
 * handles clicks and the menu, its compile state, and how it saves and loads. FakeWindow stands in
 * for the main window through the tray hooks and counts the calls the instrument makes.
 * TrayIconTest adds one-colour picture files in the test folder and a frame parse that refreshes
 * every element before the checks. The last test uses the wire fixture to read the frames a click
 * sends to a station.
 */
#include "tests/instruments/WireFixture.h"

#include "instruments/uBuiltinPictures.h"
#include "instruments/uOVTrayIcon.h"
#include "instruments/uPaintedLabel.h"
#include "instruments/uTrayHooks.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <cmath>
#include <limits>

namespace {

using insttest::Bar;
using insttest::Lines;
using insttest::PixelAt;
using insttest::SheetTest;
using insttest::StateCase;
using insttest::WireTest;
using Frames = std::vector<std::string>;

// The window's tray mode as the instrument sees it: granted unless the desktop has no tray.
class FakeWindow : public TTrayHooks {
public:
    // Installing itself in the constructor and removing itself in the destructor means the
    // instrument only ever reaches the window of the running test, never a destroyed one from an
    // earlier test.
    FakeWindow() { InstallTrayHooks(this); }
    ~FakeWindow() override { InstallTrayHooks(nullptr); }
    bool TrayModeHeld() override { return held; }
    // Grants tray mode to the first caller only: once held, a second caller gets false until
    // TrayModeOff runs. With no tray on the desktop every call is refused.
    bool TrayModeOn() override {
        if (!trayAvailable || held) return false;
        held = true;
        return true;
    }
    // The release count lets the tests tell whether a given instrument gave tray mode back or left
    // it alone.
    void TrayModeOff() override {
        held = false;
        ++offs;
    }
    void RestoreFromTray() override { ++restores; }
    void CloseMainWindow() override { ++closes; }

    bool trayAvailable = true;
    bool held = false;
    int offs = 0;
    int restores = 0;
    int closes = 0;
};

// The middle of a picture, where the default icons are plain colour.
QRgb Middle(const QImage& image) {
    // Integer halves: a 16×16 file is read at (8, 8), and a 64×32 picture at (32, 16).
    return image.pixel(image.width() / 2, image.height() / 2);
}

// The middle of the icon the tray shows, as the tray draws it.
QRgb InTray(const TOVTrayIcon& e) {
    // Renders the QSystemTrayIcon's own icon at 28×28, so the check covers what the tray receives
    // and not only the instrument's stored picture.
    const QImage drawn = e.TrayIcon().icon().pixmap(28, 28).toImage();
    return Middle(drawn);
}

class TrayIconTest : public SheetTest {
protected:
    // A picture file of one colour in the test's folder.
    std::string IconFile(const char* name, QRgb color) {
        // ARGB32 keeps the full colour, alpha included, so after the PNG round trip the middle
        // pixel compares equal to the colour given.
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path.toStdString();
    }
    bool Show(const char* frame) {
        // RefreshAll runs before returning so the shown icon already reflects the parsed frame
        // when the caller checks it; the parse result is still returned for ASSERTs.
        const bool ok = Parse(frame);
        TOVElement::RefreshAll();
        return ok;
    }

    FakeWindow window;
};

// The expected indexes round the value up and clamp it to 0..qty-1. For example 0.2 of 3 gives 1,
// 2.5 gives 3 clamped to 2, -3 gives 0, and 1.0000001 of 2 gives 2 clamped to 1. NaN and +inf both
// land on the last index.
TEST(TrayIconIndex, SmallestIconAboveTheValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int qty;
        int index;
    } cases[] = {
        {0, 3, 0},   {0.2, 3, 1}, {1, 3, 1},    {2.5, 3, 2}, {-3, 3, 0},   {0.9999995, 3, 1}, {99, 3, 2},
        {nan, 3, 2}, {inf, 3, 2}, {-inf, 3, 0}, {5, 1, 0},   {9.5, 10, 9}, {1.0000001, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.qty));
        EXPECT_EQ(TOVTrayIcon::IconIndex(c.value, c.qty), c.index);
    }
}

// While connected the value picks one of the icons, the shared green one where a picture is
// missing; not connected, the offline picture or the shared black one shows, at once.
TEST_F(TrayIconTest, IconFollowsValueAndConnection) {
    // Opaque colours chosen to differ from the offline and connected defaults, so each check shows
    // which picture is on display.
    const QRgb red = 0xFFE01010, blue = 0xFF1010E0, yellow = 0xFFE0E010, grey = 0xFF808080;
    TOVTrayIcon* e = TOVTrayIcon::ElemCreate();
    e->SetSource("#1");
    e->SetPicQty(3);
    // CurrentItemIndex selects the icon slot that the next SetIconFile fills, so it has to be set
    // before each call.
    TFileLoad::CurrentItemIndex = 0;
    e->SetIconFile(IconFile("red.png", red));
    TFileLoad::CurrentItemIndex = 1;
    e->SetIconFile(IconFile("blue.png", blue));
    TFileLoad::CurrentItemIndex = 2;
    e->SetIconFile(IconFile("yellow.png", yellow));
    EXPECT_TRUE(e->TrayIcon().isVisible()) << "shown from the start";
    // Not yet connected, so the shared black picture shows even though all three icon files are
    // loaded.
    EXPECT_EQ(e->ShownIcon(), BuiltinPicture("orvelan_schwarz"));
    EXPECT_EQ(Middle(e->ShownIcon()), TrayOfflineColor);
    EXPECT_EQ(InTray(*e), TrayOfflineColor);
    Show("#1F2;");
    EXPECT_EQ(e->ShownIcon(), BuiltinPicture("orvelan_schwarz")) << "values do not count offline";

    // On connecting, the last value (0 so far) selects icon 0, the red one.
    Connect();
    EXPECT_EQ(Middle(e->ShownIcon()), red) << "the index of the last value, 0 at first";
    const struct {
        const char* frame;
        int index;
        QRgb color;
    } cases[] = {{"#1F0;", 0, red},
                 {"#1F0.2;", 1, blue},
                 {"#1F1;", 1, blue},
                 {"#1F2.5;", 2, yellow},
                 {"#1F-3;", 0, red}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        // ASSERT ends the loop on a parse failure, so later cases never run on a stale value.
        ASSERT_TRUE(Show(c.frame));
        EXPECT_EQ(e->CurrentIndex(), c.index);
        EXPECT_EQ(Middle(e->ShownIcon()), c.color);
        EXPECT_EQ(InTray(*e), c.color);
    }

    // A fourth icon without a picture: the shared green one.
    e->SetPicQty(4);
    ASSERT_TRUE(Show("#1F3;"));
    EXPECT_EQ(e->ShownIcon(), BuiltinPicture("orvelan_gruen"));
    EXPECT_EQ(InTray(*e), TrayConnectedColor);
    // A picture given for the icon shown replaces it at once.
    TFileLoad::CurrentItemIndex = 3;
    // Slot 3 is the one on display, so loading it changes the shown icon without another value
    // arriving.
    e->SetIconFile(IconFile("grey.png", grey));
    EXPECT_EQ(Middle(e->ShownIcon()), grey);

    // Disconnecting shows the offline icon without waiting for the heartbeat.
    e->SetOfflineIconFile(IconFile("offline.png", 0xFF10E010));
    EXPECT_EQ(Middle(e->ShownIcon()), grey) << "the offline icon waits for the disconnect";
    terminal->Disconnect();
    EXPECT_EQ(Middle(e->ShownIcon()), 0xFF10E010u);
    // An empty name drops the offline picture, and the offline default comes back.
    e->SetOfflineIconFile("");
    EXPECT_EQ(e->ShownIcon(), BuiltinPicture("orvelan_schwarz"));
}

// A file that cannot be read leaves no picture, so the default of the connection state shows;
// the instrument keeps the name for the next load.
TEST_F(TrayIconTest, UnreadableIconFileFallsBackToTheDefault) {
    TOVTrayIcon* e = TOVTrayIcon::ElemCreate();
    const std::string good = IconFile("good.png", 0xFFE01010);
    const std::string broken = dir.filePath("broken.png").toStdString();
    // The file has a .png name but holds plain text. missing.png is never created, so the loop
    // covers both a bad file and an absent one.
    std::ofstream(broken, std::ios::binary) << "not a picture";
    e->SetOfflineIconFile(good);
    ASSERT_EQ(Middle(e->ShownIcon()), 0xFFE01010u);
    // Each round ends by reloading the good file, so the next bad name has to replace a loaded
    // picture rather than an empty one.
    for (const std::string& file : {broken, dir.filePath("missing.png").toStdString()}) {
        SCOPED_TRACE(file);
        e->SetOfflineIconFile(file);
        EXPECT_EQ(e->GetOfflineIconFile(), file);
        EXPECT_TRUE(e->OfflinePicture().isNull());
        EXPECT_EQ(e->ShownIcon(), BuiltinPicture("orvelan_schwarz"));
        e->SetOfflineIconFile(good);
    }
    TFileLoad::CurrentItemIndex = 0;
    e->SetIconFile(good);
    // A failed load into slot 0 clears the earlier good picture instead of keeping it.
    e->SetIconFile(broken);
    EXPECT_TRUE(e->IconPicture(0).isNull());
}

// A tray shows its icon at a few dozen pixels: a large picture goes there made that small, with
// its look and its sides' ratio, and nothing of its size is kept for the tray.
TEST_F(TrayIconTest, TheTrayGetsLargePicturesIconSized) {
    TOVTrayIcon* e = TOVTrayIcon::ElemCreate();
    // Columns 0..999 stay blue and columns 1000..1999 turn red, so both halves are checked after
    // shrinking.
    QImage picture(2000, 1000, QImage::Format_ARGB32);
    picture.fill(0xFF1010E0);
    for (int y = 0; y < 1000; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(picture.scanLine(y)) + 1000, 1000, 0xFFE01010);
    const QString path = dir.filePath("large.png");
    ASSERT_TRUE(picture.save(path, "PNG"));
    e->SetOfflineIconFile(path.toStdString());

    const QImage shown = e->ShownIcon();
    // The 2000×1000 picture shrinks to 64×32, keeping its 2:1 ratio. (8, 16) falls in the blue
    // half and (56, 16) in the red half.
    EXPECT_EQ(shown.size(), QSize(64, 32));
    EXPECT_EQ(shown.pixel(8, 16), 0xFF1010E0u);
    EXPECT_EQ(shown.pixel(56, 16), 0xFFE01010u);
    const QList<QSize> sizes = e->TrayIcon().icon().availableSizes();
    ASSERT_FALSE(sizes.isEmpty());
    // Every size the tray icon offers stays within 64 pixels on its longer side, so no full-size
    // copy is passed on.
    for (const QSize& size : sizes)
        EXPECT_LE(std::max(size.width(), size.height()), 64);
}

TEST_F(TrayIconTest, PanelShowsSymbolNameAndSource) {
    TOVTrayIcon* e = TOVTrayIcon::ElemCreate();
    EXPECT_EQ(e->size(), QSize(160, 40));
    EXPECT_EQ(e->GetFrameWidth(), 4);
    EXPECT_EQ(e->NameLabel().Caption(), "Taskleistensymbol");
    EXPECT_EQ(e->SourceLabel().Caption(), "");
    // The two 20-pixel labels are stacked. The name label starts at x = 28, which leaves room for
    // the 24×20 symbol on the left.
    EXPECT_EQ(e->NameLabel().geometry(), QRect(28, 0, 157, 20));
    EXPECT_EQ(e->SourceLabel().geometry(), QRect(3, 20, 157, 20));
    const QImage shot = e->grab().toImage();
    EXPECT_EQ(PixelAt(*e, 100, 38), InactiveFrameColor);
    EXPECT_EQ(FromQColor(shot.pixelColor(100, 10)), InactiveFrameColor) << "silver inside too";
    EXPECT_TRUE(insttest::InkIn(shot, QRect(0, 0, 24, 20), InactiveFrameColor)) << "the symbol";
    EXPECT_EQ(BuiltinPicture("ovtrayicon2").size(), QSize(24, 20));

    e->SetSource("#1 > 2");
    // The shown source gets a leading "=".
    EXPECT_EQ(e->SourceLabel().Caption(), "=#1 > 2");
    e->SetShowSource(false);
    EXPECT_EQ(e->SourceLabel().Caption(), "");
    e->SetShowDenom(false);
    EXPECT_EQ(e->NameLabel().Caption(), "");
    e->SetShowDenom(true);
    e->SetName("");
    EXPECT_EQ(e->NameLabel().Caption(), "");
    e->SetWidth(100);
    // At width 100 the labels are 97 wide, just as 160 gave 157.
    EXPECT_EQ(e->NameLabel().width(), 97);
    EXPECT_EQ(e->SourceLabel().width(), 97);
}

// Tray mode has one holder; the value refused stays false, and the holder gives it back when
// it switches it off or goes.
TEST_F(TrayIconTest, TrayModeHasOneHolder) {
    TOVTrayIcon* first = TOVTrayIcon::ElemCreate();
    TOVTrayIcon* second = TOVTrayIcon::ElemCreate();
    first->SetTrayMode(true);
    EXPECT_TRUE(first->GetTrayMode());
    second->SetTrayMode(true);
    EXPECT_FALSE(second->GetTrayMode());
    // Asking again as the holder must not release and retake tray mode, so no release is counted.
    first->SetTrayMode(true);
    EXPECT_EQ(window.offs, 0);

    first->SetTrayMode(false);
    EXPECT_FALSE(window.held);
    EXPECT_EQ(window.offs, 1);
    second->SetTrayMode(true);
    EXPECT_TRUE(second->GetTrayMode());
    // The second instrument holds tray mode now, so deleting it releases it. Deleting the first,
    // which no longer holds it, must not count another release.
    delete second;
    EXPECT_FALSE(window.held) << "the holder gave it back";
    EXPECT_EQ(window.offs, 2);
    delete first;
    EXPECT_EQ(window.offs, 2) << "only the holder gives it back";

    window.trayAvailable = false;
    TOVTrayIcon* third = TOVTrayIcon::ElemCreate();
    third->SetTrayMode(true);
    EXPECT_FALSE(third->GetTrayMode()) << "no tray on the desktop";
}

TEST_F(TrayIconTest, ClickRestoresInTrayModeAndMenuCloses) {
    TOVTrayIcon* e = TOVTrayIcon::ElemCreate();
    e->SetOutSource("#7");
    Connect();
    e->SetTrayMode(true);
    // Emitting activated directly stands in for a click on the tray, which the test desktop may
    // lack. Trigger counts as a click.
    emit e->TrayIcon().activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(window.restores, 1);
    // Other activations (double click, context menu) are no clicks.
    emit e->TrayIcon().activated(QSystemTrayIcon::Context);
    emit e->TrayIcon().activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(window.restores, 1);
    // Waits up to 100 ms for a sent frame and expects none; in tray mode a click only restores the
    // window.
    EXPECT_FALSE(testsupport::WaitFor([&] { return sent.Count() > 0; }, 100))
        << "in tray mode a click does not send";

    ASSERT_EQ(e->TrayIcon().contextMenu(), &e->Menu());
    const QList<QAction*> items = e->Menu().actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), "Schließen");
    // Triggering the menu's only item asks the window to close.
    items[0]->trigger();
    EXPECT_EQ(window.closes, 1);
}

TEST_F(TrayIconTest, CompileStateCombinesTheClickOutputInTrayMode) {
    // Each case lists the icon source, the click output, whether the instrument is disabled, and
    // the expected frame colour. Outside tray mode the click output alone leaves the frame
    // inactive.
    const StateCase plain[] = {
        {"#1", "", false, CompiledFrameColor},
        {"", "#7", false, InactiveFrameColor},
        {"#1 +", "#7", false, ErrorFrameColor},
        {"#1", "#7", true, InactiveFrameColor},
    };
    ExpectCompileStates(plain, [](const char* in, const char* out) {
        TOVTrayIcon* e = TOVTrayIcon::ElemCreate();
        e->SetSource(in);
        e->SetOutSource(out);
        return e;
    });
    // Hides the frame states drawn for the first table before its instruments are removed.
    TOVElement::HideCompileStateAll();
    // An instrument takes its attached elements with it: pick the instruments before deleting any.
    std::vector<TOVElement*> instruments;
    for (TOVElement* e : sheets.list)
        if (!e->Attached) instruments.push_back(e);
    for (TOVElement* e : instruments)
        delete e;

    // In tray mode the click output counts: each case holds tray mode alone in turn.
    const StateCase tray[] = {
        {"#1", "#7", false, CompiledFrameColor}, {"#1", "", false, CompiledFrameColor},
        {"", "#7", false, CompiledFrameColor},   {"", "", false, InactiveFrameColor},
        {"#1", "#7 +", false, ErrorFrameColor},  {"#1 +", "#7", false, ErrorFrameColor},
        {"", "#7 +", false, ErrorFrameColor},    {"#1", "#7", true, InactiveFrameColor},
    };
    // Each instrument is deleted at the end of its case, which gives tray mode back so the next
    // case can hold it.
    for (const StateCase& c : tray) {
        SCOPED_TRACE(std::string(c.in) + " / " + c.out);
        TOVTrayIcon* e = TOVTrayIcon::ElemCreate();
        e->SetSource(c.in);
        e->SetOutSource(c.out);
        e->SetTrayMode(true);
        ASSERT_TRUE(e->GetTrayMode());
        e->SetDisabled(c.disabled);
        CompileAndInit();
        TOVElement::ShowCompileStateAll();
        // Pixel (1, 30) lies on the left frame edge, below the symbol.
        EXPECT_EQ(PixelAt(*e, 1, 30), c.frame);
        TOVElement::HideCompileStateAll();
        delete e;
    }
}

TEST_F(TrayIconTest, SavesIconFilesUpToTheCountAndRoundTrips) {
    TOVTrayIcon* e = TOVTrayIcon::ElemCreate();
    // With the default count of 1, only iconFile0 is written.
    EXPECT_EQ(Save({e}), Lines({"OVTrayIcon", "disabled false", "denom \"Taskleistensymbol\"", "source \"\"",
                                "outSource \"\"", "showDenom true", "showSource true", "trayMode false",
                                "position x=0 y=0", "size x=160 y=40", "offlineIconFile \"\"", "iconQty 1",
                                "iconFile0 \"\""}));
    const std::string icon = IconFile("a.png", 0xFFE01010);
    e->SetSource("#1");
    e->SetOutSource("#7");
    e->SetShowDenom(false);
    e->SetTrayMode(true);
    e->setGeometry(30, 40, 200, 50);
    e->SetOfflineIconFile(icon);
    e->SetPicQty(3);
    // All MaxIcons slots get a name, slot 1 an empty one, but the save further down writes only
    // the first three.
    for (int n = 0; n < TOVTrayIcon::MaxIcons; ++n) {
        TFileLoad::CurrentItemIndex = n;
        e->SetIconFile(n == 1 ? "" : icon);
    }
    const std::string saved = Save({e});
    const std::string a = "\"" + icon + "\"";
    EXPECT_EQ(saved,
              Lines({"OVTrayIcon", "disabled false", "denom \"Taskleistensymbol\"", "source \"#1\"",
                     "outSource \"#7\"", "showDenom false", "showSource true", "trayMode true",
                     "position x=30 y=40", "size x=200 y=50", ("offlineIconFile " + a).c_str(), "iconQty 3",
                     ("iconFile0 " + a).c_str(), "iconFile1 \"\"", ("iconFile2 " + a).c_str()}));

    // Deleting the holder frees tray mode, so the loaded copy can take it again when its trayMode
    // line is read.
    delete e;
    EXPECT_FALSE(window.held);
    const std::vector<TOVElement*> loaded = Load();
    ASSERT_EQ(loaded.size(), 1u);
    auto* copy = dynamic_cast<TOVTrayIcon*>(loaded[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->GetTrayMode());
    EXPECT_EQ(copy->LineOut().GetSource(), "#7");
    EXPECT_EQ(Middle(copy->IconPicture(2)), 0xFFE01010u);
    EXPECT_TRUE(copy->IconPicture(1).isNull());
    // Saving the loaded copy gives the same text, so every saved field survives a load.
    EXPECT_EQ(Save({copy}), saved);

    // Fewer icons: the files beyond the count are no longer written.
    copy->SetPicQty(1);
    EXPECT_EQ(Save({copy}).find("iconFile1"), std::string::npos);
    // The count is clamped to 1..10: 0 becomes 1 and 11 becomes 10, and iconFile9 is then written
    // again.
    copy->SetPicQty(0);
    EXPECT_EQ(copy->GetPicQty(), 1);
    copy->SetPicQty(11);
    EXPECT_EQ(copy->GetPicQty(), 10);
    EXPECT_NE(Save({copy}).find("iconFile9"), std::string::npos);
}

// The click sends the number 1 on the click output, only while the icon source and the click
// output compile.
TEST_F(WireTest, TrayIconClickSendsOnItsOutput) {
    // Only the first case compiles both sources and sends "#7F1;". The others show a red bar and
    // send nothing, and the disabled one shows the inactive frame colour.
    const struct {
        const char* what;
        const char* source;
        const char* outSource;
        bool disabled;
        Frames frames;
        TColor bar;
    } cases[] = {
        {"click output", "#1", "#7", false, {"#7F1;"}, clGreen},
        {"empty icon source", "", "#7", false, {}, clRed},
        {"faulty icon source", "#1 +", "#7", false, {}, clRed},
        {"no click output", "#1", "", false, {}, clRed},
        {"channel 0", "#1", "#0", false, {}, clRed},
        {"not one channel", "#1", "#7 + 1", false, {}, clRed},
        {"disabled", "#1", "#7", true, {}, clNone},
    };
    std::vector<TOVTrayIcon*> icons;
    for (const auto& c : cases) {
        TOVTrayIcon* e = TOVTrayIcon::ElemCreate();
        e->SetSource(c.source);
        e->SetOutSource(c.outSource);
        e->SetDisabled(c.disabled);
        icons.push_back(e);
    }
    // Clicked before connecting, the instrument shows a yellow bar.
    icons[0]->IconClick();
    EXPECT_EQ(Bar(*icons[0]), clYellow) << "not connected";
    ConnectStation();
    // No frames reach the station after connecting, so the earlier click was not held back and
    // sent later.
    EXPECT_EQ(Wire(), Frames{});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Each click is followed by a Wire call, which returns only the frames sent since the
        // previous call, so each case sees its own output.
        emit icons[i]->TrayIcon().activated(QSystemTrayIcon::Trigger);
        EXPECT_EQ(Bar(*icons[i]), cases[i].bar == clNone ? InactiveFrameColor : cases[i].bar);
        EXPECT_EQ(Wire(), cases[i].frames);
    }
}

} // namespace
