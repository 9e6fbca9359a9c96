/*
 * Drives the terminal mode of the main window against loopback TCP servers and peers, and checks
 * the terminal box, the frame lists and the port choice. Servers are added before the mode tab is
 * pressed, so they are listed in the choice; monitoring is switched on with a check box before
 * connecting. Bytes a peer sends show as cells in TTermBox, and whole frames as numbered rows in
 * the receive list. The TermBoxTest cases use a bare TTermBox on a plain window, with font
 * substitutes installed first so that the cell fonts resolve.
 */
#include "interfaces/uURLPort.h"
#include "platform/uFontSubstitutes.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/workspace/MainWindowFixture.h"
#include "workspace/uShape.h"
#include "workspace/uTermBox.h"
#include "workspace/uTermSheet.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontInfo>
#include <QRawFont>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

using testsupport::DarkestIn;
using testsupport::PixelAt;
using testsupport::WaitFor;

// Adds terminal helpers to the main-window fixture. Its teardown unchecks monitoring before the
// base teardown runs.
class TerminalViewTest : public mwtest::MainWindowTest {
protected:
    void TearDown() override {
        MainForm->CheckBox1->setChecked(false);
        MainWindowTest::TearDown();
        // Without interfaces the choice falls back on the first for the next test.
        Term->FillPortChoice();
        Term->Clear();
    }

    // A TCP server port on loopback, listed in the port choice.
    static TTCPServer* AddServer(int& port) {
        // The port is handed back so that the test can connect peers to the server.
        port = loopback::FreePort();
        return testsupport::LoopbackServer(port);
    }

    // Terminal mode, monitoring on, connected.
    static void StartMonitoring() {
        // Monitoring must be active before the connect button is pressed; each step is asserted
        // before the next.
        PressModeTab(miTerminal);
        Click(MainForm->CheckBox1);
        ASSERT_TRUE(Term->Active());
        Click(MainForm->ButtonConnect3);
        ASSERT_TRUE(Terminal->Connected());
    }

    // The terminal view is assumed to be a TTerminalSheet.
    static TTerminalSheet& Sheet() { return *static_cast<TTerminalSheet*>(MainForm->View(TView::Terminal)); }
    static TTermBox& Box() { return *Sheet().TermBox; }
    static QString Text(TCommandList* list, int row, int column = 0) {
        const QTableWidgetItem* cell = list->item(row, column);
        // An absent cell gives an empty string, so a comparison with "" covers both a missing and
        // an empty cell.
        return cell ? cell->text() : QString();
    }
    // The received bytes shown, markers left out.
    static std::string ShownBytes() {
        std::string bytes;
        for (int i = 0; i < Box().Count(); ++i)
            if (Box().Char(i).Kind != TTermCharKind::Marker) bytes += char(Box().Char(i).Value);
        return bytes;
    }
};

TEST_F(TerminalViewTest, ShowsTheMonitoredPortsBytesFramesAndSentFramesWithTheirCounts) {
    AddDisplay("#1");
    int port = 0;
    TTCPServer* server = AddServer(port);
    PressModeTab(miTerminal);
    ASSERT_EQ(MainForm->ComboPortChoice->count(), 1);
    EXPECT_EQ(MainForm->ComboPortChoice->itemText(0).toStdString(),
              "1: TCP Server on 127.0.0.1 /" + std::to_string(port));
    EXPECT_TRUE(Sheet().isVisible());
    // The status frame pen tells three states apart: grey when off, yellow when on but
    // unconnected, lime when on and connected.
    EXPECT_EQ(MainForm->StatusFrame->Pen(), 0xB4B4B4u) << "off";
    Click(MainForm->CheckBox1);
    EXPECT_EQ(MainForm->StatusFrame->Pen(), clYellow) << "on, not connected";
    EXPECT_TRUE(server->Monitored);
    Click(MainForm->ButtonConnect3);
    ASSERT_TRUE(Terminal->Connected());
    EXPECT_EQ(MainForm->StatusFrame->Pen(), clLime) << "on and connected";

    loopback::TPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    ASSERT_TRUE(WaitFor([&] { return server->ClientCount() == 1; }));
    // The 16 bytes hold two frames, #1F10; at 3 to 8 and #3F5; at 11 to 15, with a CR LF before
    // them and 0x7F, 0xFF between them.
    const std::string sent = "x\r\n#1F10;\x7f\xff#3F5;";
    ASSERT_TRUE(peer.Send(sent));
    ASSERT_TRUE(WaitFor([&] { return ShownBytes() == sent && Sheet().CommandRecvList->rowCount() == 2; }));

    struct Cell {
        std::uint8_t value;
        TTermCharKind kind;
        char16_t picture;
    };
    // Control bytes carry a picture code point and the Control kind; printable bytes carry 0. 0xFF
    // counts as printable, while 0x7F counts as control.
    const Cell expected[] = {{'x', TTermCharKind::Printable, 0},     {0x0D, TTermCharKind::Control, 0x240D},
                             {0x0A, TTermCharKind::Control, 0x240A}, {'#', TTermCharKind::Printable, 0},
                             {0x7F, TTermCharKind::Control, 0x2421}, {0xFF, TTermCharKind::Printable, 0}};
    const int at[] = {0, 1, 2, 3, 9, 10};
    for (std::size_t i = 0; i < std::size(at); ++i) {
        const TTermChar& c = Box().Char(at[i]);
        EXPECT_EQ(c.Value, expected[i].value) << at[i];
        EXPECT_EQ(c.Kind, expected[i].kind) << at[i];
        EXPECT_EQ(c.Picture, expected[i].picture) << at[i];
    }
    // The block-end marker follows the last received byte, at index 16 = sent.size(), and may
    // arrive after the bytes themselves.
    ASSERT_TRUE(WaitFor([&] { return Box().Count() > int(sent.size()); }));
    EXPECT_EQ(Box().Char(int(sent.size())).Kind, TTermCharKind::Marker);
    EXPECT_EQ(Box().Char(int(sent.size())).Value, BlockEndMarker);

    // Each row reads counter | quoted frame. Column 1 holds "x" when an element took the frame's
    // channel: the display added for #1 does, and nothing listens on channel 3.
    EXPECT_EQ(Text(Sheet().CommandRecvList, 0), "1 | '#1F10;'");
    EXPECT_EQ(Text(Sheet().CommandRecvList, 0, 1), "x") << "an instrument took it";
    EXPECT_EQ(Text(Sheet().CommandRecvList, 1), "2 | '#3F5;'");
    EXPECT_EQ(Text(Sheet().CommandRecvList, 1, 1), "") << "no instrument on channel 3";

    bool ok = false;
    // Channel 25 and the text are framed as #25STest; on the wire and listed as the first sent
    // row.
    Terminal->SendString(25, "Test", ok);
    EXPECT_EQ(peer.ReadFor(500), "#25STest;");
    ASSERT_TRUE(WaitFor([&] { return Sheet().CommandSendList->rowCount() == 1; }));
    EXPECT_EQ(Text(Sheet().CommandSendList, 0), "1 | '#25STest;'");

    // The end of the client's receive loop shows as the stream-end marker.
    peer.Close();
    ASSERT_TRUE(WaitFor([&] {
        const TTermChar& last = Box().Char(Box().Count() - 1);
        return last.Kind == TTermCharKind::Marker && last.Value == StreamEndMarker;
    }));

    // Cells: the code in the grey band over the character; control bytes on a light box.
    const QImage shot = testsupport::Shot(*Box().Area());
    const int perRow = Box().CellsPerRow();
    // Cells are 14 pixels wide and 30 tall: a code band in rows 0 to 8, the character in rows 9 to
    // 28, and a row line at 29. With 40 cells a row, cell 45 would sit at x 5*14=70, y 1*30=30.
    auto cellRect = [&](int i, int top, int height) {
        return QRect(i % perRow * 14, i / perRow * 30 + top, 14, height);
    };
    for (int i : {0, 1, 3}) {
        EXPECT_LT(DarkestIn(shot, cellRect(i, 0, 9)), 128) << "code of cell " << i;
        EXPECT_LT(DarkestIn(shot, cellRect(i, 9, 20)), 128) << "character of cell " << i;
        EXPECT_EQ(PixelAt(shot, i % perRow * 14, i / perRow * 30 + 29), clGray) << "row line";
    }
    const QRect lf = cellRect(1, 9, 20);
    // The control byte's character area starts in 0xF0F0F0, a printable one in white.
    EXPECT_EQ(PixelAt(shot, lf.left(), lf.top()), 0xF0F0F0u) << "control box";
    EXPECT_EQ(PixelAt(shot, cellRect(0, 9, 20).left(), cellRect(0, 9, 20).top()), clWhite);
    const QRect blockEnd = cellRect(int(sent.size()), 0, 30);
    // Marker cells show no code in the band; the block end's rows 9 to 19 stay no darker than
    // 0xF0.
    EXPECT_EQ(PixelAt(shot, blockEnd.left() + 7, blockEnd.top() + 4), 0xE0E0E0u) << "no code";
    EXPECT_EQ(DarkestIn(shot, blockEnd.adjusted(0, 9, 0, -10)), 0xF0);
    const QRect streamEnd = cellRect(Box().Count() - 1, 0, 30);
    // The stream-end cell is silver both in its band and in its lower part.
    EXPECT_EQ(PixelAt(shot, streamEnd.left() + 7, streamEnd.top() + 2), clSilver);
    EXPECT_EQ(PixelAt(shot, streamEnd.left() + 7, streamEnd.top() + 20), clSilver);
}

TEST_F(TerminalViewTest, ListsKeepTheNewest51LinesWhileTheCounterRunsOnUntilCleared) {
    int port = 0;
    TTCPServer* server = AddServer(port);
    StartMonitoring();
    loopback::TPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    ASSERT_TRUE(WaitFor([&] { return server->ClientCount() == 1; }));

    std::string frames;
    // The 53 frames all go to channel 3, each with its number as the value.
    for (int i = 1; i <= 53; ++i)
        frames += "#3F" + std::to_string(i) + ";";
    ASSERT_TRUE(peer.Send(frames));
    TCommandList* list = Sheet().CommandRecvList;
    // The wait is on the received count because the list stops growing at 51 rows.
    ASSERT_TRUE(WaitFor([&] { return Term->ReceivedCount() == 53; }));
    EXPECT_EQ(list->rowCount(), 51);
    // Only the newest 51 are kept, so the first row holds frame 3, and the counter still numbers
    // it 3.
    EXPECT_EQ(Text(list, 0), "3 | '#3F3;'");
    EXPECT_EQ(Text(list, 50), "53 | '#3F53;'");

    // Clearing empties the list and the box, leaves one empty row, and restarts the counter, so
    // the next frame is numbered 1 again.
    Click(MainForm->ButtonClear);
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(Box().Count(), 0);
    EXPECT_EQ(Box().RowCount(), 1);
    ASSERT_TRUE(peer.Send("#3F1;"));
    ASSERT_TRUE(WaitFor([&] { return list->rowCount() == 1; }));
    EXPECT_EQ(Text(list, 0), "1 | '#3F1;'");
    EXPECT_EQ(ShownBytes(), "#3F1;");
}

TEST_F(TerminalViewTest, ChoosingAnotherInterfaceMonitorsItAndClearsTheView) {
    int portA = 0;
    int portB = 0;
    TTCPServer* a = AddServer(portA);
    TTCPServer* b = AddServer(portB);
    StartMonitoring();
    ASSERT_EQ(MainForm->ComboPortChoice->count(), 2);
    loopback::TPeer peerA;
    loopback::TPeer peerB;
    ASSERT_TRUE(peerA.Connect(portA));
    ASSERT_TRUE(peerB.Connect(portB));
    ASSERT_TRUE(WaitFor([&] { return a->ClientCount() == 1 && b->ClientCount() == 1; }));
    ASSERT_TRUE(peerA.Send("#1F1;"));
    ASSERT_TRUE(WaitFor([&] { return ShownBytes() == "#1F1;"; }));

    // The user picks the second entry.
    MainForm->ComboPortChoice->setFocus();
    // Down in the focused closed combo box moves to entry 1. That moves monitoring from server a
    // to server b and empties both the box and the list.
    QTest::keyClick(MainForm->ComboPortChoice, Qt::Key_Down);
    EXPECT_EQ(Term->PortIndex(), 1);
    EXPECT_FALSE(a->Monitored);
    EXPECT_TRUE(b->Monitored);
    EXPECT_EQ(Box().Count(), 0);
    EXPECT_EQ(Sheet().CommandRecvList->rowCount(), 0);

    ASSERT_TRUE(peerA.Send("#1F2;"));
    // Data from the unmonitored server still reaches the channel value, read under ValuesLock, but
    // it is not shown.
    ASSERT_TRUE(WaitFor([] {
        std::lock_guard guard(Terminal->ValuesLock);
        return Terminal->Kanal[1].Value == 2;
    }));
    ASSERT_TRUE(peerB.Send("#1F3;"));
    // Only b's frame appears, numbered 1 in the freshly cleared list.
    ASSERT_TRUE(WaitFor([&] { return Sheet().CommandRecvList->rowCount() == 1; }));
    EXPECT_EQ(Text(Sheet().CommandRecvList, 0), "1 | '#1F3;'");
    EXPECT_EQ(ShownBytes(), "#1F3;");

    // Entering terminal mode again keeps the choice.
    PressModeTab(miRun);
    PressModeTab(miTerminal);
    // Leaving for run mode and coming back does not reset the chosen entry or the monitoring.
    EXPECT_EQ(MainForm->ComboPortChoice->currentIndex(), 1);
    EXPECT_TRUE(b->Monitored);
}

// The width that the choice's closed box has for its text.
int ChoiceTextWidth() {
    QComboBox* choice = MainForm->ComboPortChoice;
    // The style is asked for the edit field's rectangle of the closed box, using options taken
    // from the combo box itself.
    QStyleOptionComboBox option;
    option.initFrom(choice);
    return choice->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, choice)
        .width();
}

// Each network interface is named whole in the choice, the longest address and port included;
// a longer entry opens whole in the list.
TEST_F(TerminalViewTest, TheInterfaceChoiceShowsTheDescriptionsWhole) {
    testsupport::LoopbackServer(18008);
    // The widest address and the highest port give the longest TCP server text; the long URL port
    // makes a third entry wider than the closed box.
    TTCPServer* widest = testsupport::LoopbackServer(65535);
    widest->ip = "255.255.255.255";
    TURLPort* url = TURLPort::PortCreate();
    url->url = "http://station.example.org:8080/visualisation/frames?unit=12&channel=all";
    PressModeTab(miTerminal);
    QComboBox* choice = MainForm->ComboPortChoice;
    ASSERT_EQ(choice->count(), 3);
    const QFontMetrics metrics = choice->fontMetrics();
    EXPECT_EQ(choice->itemText(0), "1: TCP Server on 127.0.0.1 /18008");
    for (int i = 0; i < 2; ++i)
        EXPECT_GE(ChoiceTextWidth(), metrics.horizontalAdvance(choice->itemText(i))) << i;
    EXPECT_GE(choice->view()->minimumWidth(), metrics.horizontalAdvance(choice->itemText(2)));
    EXPECT_EQ(choice->toolTip(), choice->currentText());
}

TEST(TermBoxTest, WrapsAtTheWidthScrollsAndKeepsItsRowAndCharacterLimits) {
    InstallFontSubstitutes();
    struct Case {
        int cellsPerRow;
        int added;
        int rows;     // afterwards
        int minCount; // characters kept, at least and at most
        int maxCount;
    };
    // At 10 a row, 35 characters wrap to 3 full rows and 5 more, so 4 rows. With room for no cell,
    // each row still takes one, so the count equals MaxRows. At 500 a row, the character limit
    // trims first, keeping the count within one row's width of MaxChars.
    const Case cases[] = {
        {10, 35, 4, 35, 35},
        {10, 2500, TTermBox::MaxRows, 1991, 2000},
        {0, 1000, TTermBox::MaxRows, TTermBox::MaxRows, TTermBox::MaxRows}, // no room: one cell a row
        {500, 100000, 70, TTermBox::MaxChars - 500, TTermBox::MaxChars},    // wide rows: the character limit
    };
    // Children are laid out at once when their window is shown.
    QWidget window;
    window.resize(8000, 200);
    window.show();
    for (const Case& c : cases) {
        TTermBox box(&window);
        box.show();
        // The width is exactly cellsPerRow cells plus the scroll bar's width, so that many cells
        // fit in a row.
        box.resize(c.cellsPerRow * TTermBox::CellWidth + box.ScrollBar()->sizeHint().width(), 95);
        for (int i = 0; i < c.added; ++i)
            box.AddChar(std::uint8_t(i));
        EXPECT_EQ(box.RowCount(), c.rows) << c.added;
        EXPECT_GE(box.Count(), c.minCount) << c.added;
        EXPECT_LE(box.Count(), c.maxCount) << c.added;
        // The oldest rows went; the newest character is the last one added.
        EXPECT_EQ(box.Char(box.Count() - 1).Value, std::uint8_t(c.added - 1));
        // Values wrap at 256, so the first kept value is the byte of added - Count. If 2000 of
        // 2500 were kept, it would be uint8(500) = 244.
        EXPECT_EQ(box.Char(0).Value, std::uint8_t(c.added - box.Count()));
    }

    // 35 characters, 10 to a row, 3 rows visible: the scroll bar reaches the last row.
    TTermBox box(&window);
    box.show();
    const int bar = box.ScrollBar()->sizeHint().width();
    box.resize(10 * TTermBox::CellWidth + bar, 95);
    for (int i = 0; i < 35; ++i)
        box.AddChar('a');
    EXPECT_TRUE(box.ScrollBar()->isEnabled());
    EXPECT_EQ(box.ScrollBar()->maximum(), 2);
    box.ScrollBar()->setValue(2);
    // Narrower: the rows are wrapped anew.
    box.resize(5 * TTermBox::CellWidth + bar, 95);
    EXPECT_EQ(box.RowCount(), 7);
    EXPECT_EQ(box.ScrollBar()->maximum(), 5);
    box.resize(40 * TTermBox::CellWidth + bar, 95);
    EXPECT_EQ(box.RowCount(), 1);
    EXPECT_FALSE(box.ScrollBar()->isEnabled());
    box.Clear();
    EXPECT_EQ(box.Count(), 0);
    // Clearing leaves no characters but still one empty row.
    EXPECT_EQ(box.RowCount(), 1);
}

// The font names the terminal view asks for find fonts that stand in for them, one of them with
// the control pictures.
TEST(TermBoxTest, TheCellFontNamesFindStandInFontsWithTheControlPictures) {
    InstallFontSubstitutes();
    // After InstallFontSubstitutes, the requested family names resolve to DejaVu families. The raw
    // font must cover each code point from 0x2400 to 0x2421, the range the control pictures are
    // taken from.
    EXPECT_EQ(QFontInfo(QFont("Lucida Console")).family(), "DejaVu Sans Mono");
    EXPECT_EQ(QFontInfo(QFont("Segoe UI")).family(), "DejaVu Sans");
    const QRawFont pictures = QRawFont::fromFont(QFont("Arial Unicode MS"));
    for (char16_t c = 0x2400; c <= 0x2421; ++c)
        EXPECT_TRUE(pictures.supportsCharacter(QChar(c))) << int(c);
}

// Whether some pixel of the rows (first to last, inclusive) of the cell is dark, as ink is.
bool InkIn(const QImage& shot, int cell, int first, int last) {
    for (int y = first; y <= last; ++y)
        for (int x = cell * TTermBox::CellWidth; x < (cell + 1) * TTermBox::CellWidth; ++x)
            if (qGray(shot.pixel(x, y)) < 0x90) return true;
    return false;
}

// The codes above the characters are drawn whole inside their 10-pixel band: 46 no longer reads
// as 40, nor 0D as UD.
TEST(TermBoxTest, HexCodesLieWholeInTheirBand) {
    InstallFontSubstitutes();
    QWidget window;
    window.resize(400, 100);
    window.show();
    TTermBox box(&window);
    box.show();
    box.resize(300, 60);
    // A printable byte, a control byte with its picture, and 0xFF each get one cell.
    box.AddChar(0x46);
    box.AddControlChar(0x0D, 0x240D);
    box.AddChar(0xFF);
    const QImage shot = box.grab().toImage();
    for (int cell = 0; cell < 3; ++cell) {
        for (int x = cell * TTermBox::CellWidth; x < (cell + 1) * TTermBox::CellWidth; ++x)
            EXPECT_EQ(FromQColor(shot.pixelColor(x, 0)), 0xE0E0E0u)
                << "the band's top row is bare, cell " << cell;
        EXPECT_TRUE(InkIn(shot, cell, 1, 8)) << cell;
        EXPECT_FALSE(InkIn(shot, cell, 9, 10)) << "nothing runs out below the band, cell " << cell;
    }
}

} // namespace
