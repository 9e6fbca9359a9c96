/*
 * Tests of the property pages of the file recorder, beeper, console, clock and lookup table,
 * driven through their rows as a user would. Each test creates instruments with the fixture and
 * clicks one's edit image so the page fills from that instrument. It then finds rows by their
 * caption text, types or picks values, and checks both what the instrument kept and how the rows
 * are laid out. The table tests write files into temporary folders and open the value sub-page
 * through its opener button. They leave it with BackClick, so the next click opens it again.
 */
#include "channels/uNumConvert.h"
#include "editing/uEEOVLUT.h"
#include "instruments/uOVBeep.h"
#include "instruments/uOVClock.h"
#include "instruments/uOVConsole.h"
#include "instruments/uOVFileRec.h"
#include "instruments/uOVLUT.h"
#include "tests/editing/EditingFixture.h"
#include "tests/support/MemoryUse.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>

namespace {

using edittest::EditingTest;

// The pages of the file recorder, the console instrument, the lookup table and the beeper.
class FunctionPagesTest : public EditingTest {
protected:
    // The row of the element's page with the caption; fails the test when there is none.
    template <class Row = TEEEintrag> static Row* RowCaptioned(TEEListing* page, const QString& caption) {
        // Rows are scanned in page order and the first whose caption label matches wins; rows
        // without a caption label are skipped. A match of another type records a failure and
        // returns nullptr, so a caller's ASSERT stops on either fault.
        for (TEEEintrag* row : page->Rows())
            if (row->CaptionLabel() && row->CaptionLabel()->text() == caption) {
                auto* typed = dynamic_cast<Row*>(row);
                EXPECT_NE(typed, nullptr) << caption.toStdString();
                return typed;
            }
        // A non-fatal failure, because ASSERT macros cannot be used in a function that returns a
        // value.
        ADD_FAILURE() << "no row " << caption.toStdString();
        return nullptr;
    }
    // Setting the index alone does not emit activated, which Qt sends only on user interaction;
    // emitting it by hand reaches the row's handler as a real pick would.
    static void Choose(TEEEAuswahlbox* row, int index) {
        row->ComboBox()->setCurrentIndex(index);
        emit row->ComboBox()->activated(index);
    }
    // The rows from first to last of the page that are shown.
    static std::vector<TEEEintrag*> Shown(TEEListing* page, TEEEintrag* first, TEEEintrag* last) {
        // If last is not in the rows, the loop runs to the end; if first is missing, from is end
        // and the result is empty.
        const auto& rows = page->Rows();
        auto from = std::find(rows.begin(), rows.end(), first);
        auto to = std::find(rows.begin(), rows.end(), last);
        std::vector<TEEEintrag*> shown;
        for (auto it = from; it != rows.end() && it <= to; ++it)
            if (!(*it)->isHidden()) shown.push_back(*it);
        return shown;
    }
};

// The second recorder gets four channels before any page is shown, so switching to it later checks
// that the page refills from that instrument.
TEST_F(FunctionPagesTest, RecorderShowsTheSourceRowsUpToTheChannelCountWhichStaysWithinOneToTen) {
    auto* recorder = Create<TOVFileRec>(20, 20);
    auto* loaded = Create<TOVFileRec>(20, 100);
    loaded->SetChannelQty(4);
    ClickImage(recorder);
    TEEListing* page = Page(TElementRecord::FileRec);
    auto* count = RowCaptioned<TEEEIntFeld>(page, "Anzahl Kanäle");
    auto* first = RowCaptioned<TEEEEingangUAuswahl>(page, "Eingang");
    auto* position = RowCaptioned(page, "Position");
    ASSERT_TRUE(count && first && position);
    // Eleven slots so that an index matches its channel number; slots 0 and 1 stay null because
    // channel 1 is the "Eingang" row.
    std::vector<TEEEEingang*> channelRows(11, nullptr);
    for (int n = 2; n <= 10; ++n)
        ASSERT_TRUE(channelRows[n] = RowCaptioned<TEEEEingang>(page, "Eingang Spalte " + QString::number(n)));

    struct {
        const char* typed;
        const char* shown;
        int kept;
    } cases[] = {{"3", "3", 3}, {"12", "10", 10}, {"0", "1", 1}, {"-4", "1", 1}, {"10", "10", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Enter(count->Edit(), c.typed);
        EXPECT_EQ(recorder->GetChannelQty(), c.kept);
        EXPECT_EQ(count->Edit()->text(), c.shown);
        for (int n = 2; n <= 10; ++n)
            EXPECT_EQ(channelRows[n]->isHidden(), n > c.kept) << n;
        // Hidden rows take no room: the line after the last shown channel row, then "Position".
        const TEEEintrag* last = c.kept == 1 ? static_cast<TEEEintrag*>(first) : channelRows[c.kept];
        // With one channel, "Position" follows the "Eingang" row itself, one pixel below its
        // bottom.
        EXPECT_EQ(position->y(), last->y() + last->height() + 1);
    }

    // Each channel row edits its own channel.
    Enter(channelRows[3]->Edit(), "#33");
    Enter(channelRows[10]->Edit(), "#40");
    EXPECT_EQ(recorder->Channel(3).GetSource(), "#33");
    EXPECT_EQ(recorder->Channel(10).GetSource(), "#40");
    // Channel 2 was never edited, so its source stays empty.
    EXPECT_EQ(recorder->Channel(2).GetSource(), "");

    // Another recorder shows its own count's rows and sources.
    ClickImage(loaded);
    // The page now shows the second recorder's four channels, so only rows 2 to 4 stay visible.
    EXPECT_EQ(count->Edit()->text(), "4");
    EXPECT_EQ(Shown(page, channelRows[2], channelRows[10]),
              (std::vector<TEEEintrag*>{channelRows[2], channelRows[3], channelRows[4]}));
    // Row 3 shows the second recorder's own empty source, not the "#33" typed for the first one.
    EXPECT_EQ(channelRows[3]->Edit()->text(), "");
}

TEST_F(FunctionPagesTest, BeeperShowsTheOnTimeOnlyInTheInterruptedModes) {
    auto* beeper = Create<TOVBeep>(20, 20);
    auto* pulsed = Create<TOVBeep>(20, 100);
    pulsed->SetMode(TOVBeep::bmPulsed);
    ClickImage(beeper);
    TEEListing* page = Page(TElementRecord::Beep);
    auto* mode = RowCaptioned<TEEEAuswahlbox>(page, "Modus");
    auto* onTime = RowCaptioned(page, "Signaldauer (Sek)");
    auto* frequency = RowCaptioned(page, "Tonfrequenz (Hz)");
    ASSERT_TRUE(mode && onTime && frequency);
    // Choose passes the mode value as the combo index, so the three items must sit in the order of
    // the mode values.
    ASSERT_EQ(mode->ComboBox()->count(), 3);
    EXPECT_EQ(mode->ComboBox()->itemText(0), "Dauerton");
    // The plain beeper starts continuous, the one mode without the on-time row.
    EXPECT_TRUE(onTime->isHidden());
    // The mode's line, then the frequency.
    EXPECT_EQ(frequency->y(), mode->y() + 41);

    struct {
        int mode;
        bool shown;
    } cases[] = {{TOVBeep::bmImpulse, true}, {TOVBeep::bmContinuous, false}, {TOVBeep::bmPulsed, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Choose(mode, c.mode);
        EXPECT_EQ(beeper->GetMode(), c.mode);
        EXPECT_EQ(onTime->isHidden(), !c.shown);
        // The on-time row adds 40 pixels when shown, so in impulse mode the frequency row sits 81
        // pixels below the mode row.
        EXPECT_EQ(frequency->y(), mode->y() + 41 + (c.shown ? 40 : 0));
    }
    // The first beeper is left continuous, so the next check can only pass if the page refills
    // from the pulsed one.
    Choose(mode, TOVBeep::bmContinuous);
    ClickImage(pulsed);
    EXPECT_EQ(mode->ComboBox()->currentIndex(), TOVBeep::bmPulsed);
    EXPECT_FALSE(onTime->isHidden());
}

TEST_F(FunctionPagesTest, BeeperNameCheckBoxChangesTheHeightTheSizeRowShows) {
    auto* beeper = Create<TOVBeep>(20, 20);
    ClickImage(beeper);
    TEEListing* page = Page(TElementRecord::Beep);
    auto* name = RowCaptioned<TEEEZeichenUAuswahl>(page, "Name");
    auto* size = RowCaptioned<TEEEIntPaar>(page, "Abmaße");
    ASSERT_TRUE(name && size);
    // With the name shown, the height field reads 40 and cannot be edited; only the width can.
    EXPECT_EQ(size->Edit(1)->text(), "40");
    EXPECT_FALSE(size->Edit(1)->isEnabled());
    EXPECT_TRUE(size->Edit(0)->isEnabled());
    // The click turns the name display off, which halves the height to 20 and moves the selection
    // frame with it.
    Check(name->CheckBox());
    EXPECT_FALSE(beeper->GetShowDenom());
    EXPECT_EQ(beeper->height(), 20);
    EXPECT_EQ(size->Edit(1)->text(), "20");
    // The selection frame extends three pixels beyond the element on every side.
    EXPECT_EQ(SelectionFrame(Image(beeper))->geometry(), beeper->geometry().adjusted(-3, -3, 3, 3));
}

// What a typed number becomes on the page: the instrument keeps it within its range and the field
// shows what it kept.
TEST_F(FunctionPagesTest, NumberRowsShowTheValueTheInstrumentKeeps) {
    auto* beeper = Create<TOVBeep>(20, 20);
    auto* console = Create<TOVConsole>(200, 20);
    auto* clock = Create<TOVClock>(20, 200);
    beeper->SetMode(TOVBeep::bmPulsed);
    clock->SetShowValue(true);
    // The expected texts are built with the same number formatting the fields use, so they match
    // whatever decimal separator it produces.
    const QString tenth = TNumberText<double>::Format(0.1);
    const QString longest = TNumberText<double>::Format(TOVClock::MaxInterval);
    struct {
        TOVElement* element;
        TElementRecord kind;
        const char* caption;
        const char* typed;
        QString shown;
    } cases[] = {
        {beeper, TElementRecord::Beep, "Tonfrequenz (Hz)", "50", "120"},
        {beeper, TElementRecord::Beep, "Tonfrequenz (Hz)", "20000", "15000"},
        {beeper, TElementRecord::Beep, "Tonfrequenz (Hz)", "880", "880"},
        {beeper, TElementRecord::Beep, "Signaldauer (Sek)", "0", tenth},
        {beeper, TElementRecord::Beep, "Signaldauer (Sek)", "20000", "10000"},
        {console, TElementRecord::Console, "Zeilenpuffer", "0", "1"},
        {console, TElementRecord::Console, "Zeilenpuffer", "-3", "1"},
        {console, TElementRecord::Console, "Zeilenpuffer", "100000", "100000"},
        {clock, TElementRecord::Clock, "Takt in Sekunden", "0", tenth},
        {clock, TElementRecord::Clock, "Takt in Sekunden", "9999999", longest},
        {clock, TElementRecord::Clock, "Nachkommastellen", "-1", "0"},
        {clock, TElementRecord::Clock, "Nachkommastellen", "25", "20"},
    };
    // Each case clicks its element first, so the page shows that instrument before the row is
    // looked up.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " " + c.typed);
        ClickImage(c.element);
        auto* row = RowCaptioned<TEEEEinfachFeld>(Page(c.kind), c.caption);
        ASSERT_NE(row, nullptr);
        Enter(row->Edit(), c.typed);
        EXPECT_EQ(row->Edit()->text(), c.shown);
    }
    // Only the last value typed into each row remains: 880 from the third frequency case, and
    // 10000 from the second on-time case.
    EXPECT_EQ(beeper->GetFrequency(), 880);
    EXPECT_EQ(beeper->GetOnTime(), 10000);
    EXPECT_EQ(console->GetMaxLineQty(), 100000);
    // The interval typed as 9999999 is held at the clock's largest interval.
    EXPECT_EQ(clock->GetInterval(), TOVClock::MaxInterval);
    EXPECT_EQ(clock->GetDecimals(), 20);
}

TEST_F(FunctionPagesTest, TableValuesPageLoadsTheFileAgainAndShowsItsStatus) {
    // The temporary folder and everything in it go away at the end of the test; at first the file
    // does not exist.
    QTemporaryDir dir;
    const QString file = dir.filePath("kennlinie.txt");
    auto* lut = Create<TOVLUT>(20, 20);
    ClickImage(lut);
    TEEListing* page = Page(TElementRecord::LUT);
    auto* name = RowCaptioned(page, "Name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->palette().color(QPalette::Window), ToQColor(TEELUT::NameRowColor));
    // The path is stored even though no file is there yet.
    Enter(RowCaptioned<TEEEDateiOeffnen>(page, "Tabellendatei")->Edit(), file);
    EXPECT_EQ(lut->GetFileName(), file.toStdString());
    auto* opener = RowCaptioned<TEEESubLister>(page, "Tabellenwerte");
    ASSERT_NE(opener, nullptr);
    ASSERT_NE(opener->SubListing, nullptr);
    // The value viewer is the first row of the opener's sub-page.
    auto* viewer = dynamic_cast<TEEEArrayViewer*>(opener->SubListing->Rows().at(0));
    ASSERT_NE(viewer, nullptr);

    // The file is missing: the error, no values.
    Click(opener->Button());
    // Opening the sub-page makes it the current sub-listing.
    EXPECT_EQ(TPropertyEditor::CurrentSubListing(), opener->SubListing);
    EXPECT_EQ(viewer->CaptionLabel()->text(), "Wertetabelle: Fehler beim Öffnen der Datei.");
    const QAbstractItemModel* cells = viewer->Grid()->model();
    ASSERT_EQ(cells->rowCount(), 1);
    // With nothing loaded, the grid holds one row whose second column carries the notice.
    EXPECT_EQ(cells->index(0, 1).data().toString(), "Keine Werte geladen");
    // Going back is needed so that the next click opens the sub-page again and reads the file
    // anew.
    TPropertyEditor::BackClick();

    // Written meanwhile, the file is read when the page opens again.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("0 0\n10 100\n20 2.5\n");
    out.close();
    Click(opener->Button());
    EXPECT_EQ(viewer->CaptionLabel()->text(), "Wertetabelle: Anforderungen erfüllt.");
    const QStringList expected[] = {
        {"0", "0"}, {"10", "100"}, {"20", QString::fromStdString(FloatToStrUser(2.5))}};
    ASSERT_EQ(cells->rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cells->index(i, 0).data().toString(), expected[i][0]) << i;
        EXPECT_EQ(cells->index(i, 1).data().toString(), expected[i][1]) << i;
    }
    // A table that loaded without error leaves the instrument ready.
    EXPECT_TRUE(lut->Ready());
    TPropertyEditor::BackClick();
    EXPECT_EQ(TPropertyEditor::CurrentSubListing(), nullptr);
}

// The value page of a large table opens with the widgets of a small one: the view reads the
// cells in sight from the table the instrument holds, without an item per cell, on every visit.
TEST_F(FunctionPagesTest, TableValuesPageOfALargeTableCostsWhatIsInSight) {
    // 300000 rows of "i 2i", large enough that one item per cell would show plainly in the heap
    // figure.
    constexpr int Rows = 300000;
    QTemporaryDir dir;
    const QString file = dir.filePath("gross.txt");
    {
        std::string text;
        for (int i = 0; i < Rows; ++i)
            text += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
        // The file object lives only inside this block, so the file is closed before the
        // instrument reads it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.data(), qint64(text.size()));
    }
    auto* lut = Create<TOVLUT>(20, 20);
    lut->SetFileName(file.toStdString());
    ClickImage(lut);
    auto* opener = RowCaptioned<TEEESubLister>(Page(TElementRecord::LUT), "Tabellenwerte");
    ASSERT_NE(opener, nullptr);
    auto* viewer = dynamic_cast<TEEEArrayViewer*>(opener->SubListing->Rows().at(0));
    ASSERT_NE(viewer, nullptr);
    // Two visits check that opening the sub-page again does not add another copy of the cells.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        const std::int64_t heapBefore = testsupport::HeapBytes();
        Click(opener->Button());
        // Grabbing paints the grid, so the cells in sight are actually requested from the model.
        viewer->Grid()->grab();
        // An item per cell took about 150 bytes each, 90 MB here; the table itself is read again.
        EXPECT_LT(testsupport::HeapBytes(), heapBefore + 24 * 1024 * 1024);
        // A grid that built a widget or item per cell would have far more than 40 children here.
        EXPECT_LT(viewer->findChildren<QObject*>().size(), 40);
        const QAbstractItemModel* cells = viewer->Grid()->model();
        ASSERT_EQ(cells->rowCount(), Rows);
        // The last row is read straight from the model, before any scrolling.
        EXPECT_EQ(cells->index(Rows - 1, 0).data().toString(), QString::number(Rows - 1));
        EXPECT_EQ(cells->index(Rows - 1, 1).data().toString(), QString::number(2 * (Rows - 1)));
        // After scrolling to the far end, the grid must still paint.
        viewer->Grid()->scrollToBottom();
        EXPECT_FALSE(viewer->Grid()->grab().isNull());
        TPropertyEditor::BackClick();
    }
}

} // namespace
