/*
 * Tests the property-editor pages of the sending instruments: buttons, string senders, numeric
 * outputs, switch bars, bitmap buttons, bitmap switches, bitmap sliders and tray icons. Each test
 * places instruments on the current sheet and selects one by clicking its image. It then finds
 * rows on the shown listing by their caption label and works their line edits, lists or check
 * boxes as a user would. The checks compare the element's section values before and after an edit,
 * row visibility and height, the size row, the selection frame, and messages caught by a fake; a
 * fake tray window stands in for the desktop tray.
 */
#include "editing/uEERowEdit.h"
#include "instruments/uOVBMPButton.h"
#include "instruments/uOVBMPSlider.h"
#include "instruments/uOVBMPSwitch.h"
#include "instruments/uOVButton.h"
#include "instruments/uOVNumericOut.h"
#include "instruments/uOVStringSend.h"
#include "instruments/uOVSwitch.h"
#include "instruments/uOVTrayIcon.h"
#include "instruments/uPictureSlot.h"
#include "tests/editing/EditingFixture.h"
#include "tests/editing/HookFakes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <set>

namespace {

using edittest::EditingTest;

// The pages of the sending instruments, with the window's messages and tray mode faked.
class SenderPagesTest : public EditingTest {
protected:
    // A new instrument of the kind on the current sheet.
    static TOVElement* New(TElementRecord kind, int top = 20) {
        // Each kind is placed at x 20 and the given top, so tests that need two instruments of one
        // kind give them different tops; any kind not listed here yields nullptr.
        switch (kind) {
        case TElementRecord::Button:
            return Create<TOVButton>(20, top);
        case TElementRecord::StringSend:
            return Create<TOVStringSend>(20, top);
        case TElementRecord::NumericOut:
            return Create<TOVNumericOut>(20, top);
        case TElementRecord::Switch:
            return Create<TOVSwitch>(20, top);
        case TElementRecord::BmpButton:
            return Create<TOVBmpButton>(20, top);
        case TElementRecord::BmpSwitch:
            return Create<TOVBmpSwitch>(20, top);
        case TElementRecord::BmpSlider:
            return Create<TOVBmpSlider>(20, top);
        case TElementRecord::TrayIcon:
            return Create<TOVTrayIcon>(20, top);
        default:
            return nullptr;
        }
    }
    static QString Caption(TEEEintrag* row) {
        // A row without a caption label gives an empty string, so it never matches the captions
        // these tests search for.
        return row->CaptionLabel() ? row->CaptionLabel()->text() : QString();
    }
    // The first row of the page shown with this caption.
    static TEEEintrag* RowOf(const QString& caption) {
        // Rows are searched in listing order, hidden ones included, so a caption used twice yields
        // the upper row.
        for (TEEEintrag* row : TPropertyEditor::CurrentListing()->Rows())
            if (Caption(row) == caption) return row;
        // ADD_FAILURE marks the test failed without ending it, so the nullptr still reaches the
        // caller; callers that go on use ASSERT_NE first.
        ADD_FAILURE() << "no row " << caption.toStdString();
        return nullptr;
    }
    template <class Row> static Row* RowOf(const QString& caption) {
        // The result is nullptr both when no row has the caption and when the row is of another
        // type.
        return dynamic_cast<Row*>(RowOf(caption));
    }
    // Types the texts into the row's fields in order, finishing each edit; a row without fields
    // gets its list set to the first text, or its check box clicked.
    static void Type(TEEEintrag* row, const std::vector<QString>& texts) {
        // Only direct child edits count, taken in layout order, so a pair row such as "Versatz
        // Anschlag" gets {"4", "7"} as its first and second field; with no texts nothing is typed.
        const auto edits = row->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
        if (!edits.isEmpty()) {
            for (std::size_t i = 0; i < texts.size(); ++i)
                Enter(edits.at(qsizetype(i)), texts[i]);
        } else if (auto* combo = row->findChild<QComboBox*>()) {
            // The first text is read as a list index: {"2"} on the switch bar's "Modus" selects
            // entry 2, which the first test expects to store as "dipSwitch".
            const int index = texts.at(0).toInt();
            combo->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, which Qt sends only for user picks, so it
            // is emitted here to make the row react as if the user had chosen.
            emit combo->activated(index);
        } else if (auto* check = row->findChild<QCheckBox*>()) {
            // A check-box row ignores the texts and is toggled once, so the stored result depends
            // on its starting state: "Nur Ganzzahlen" ends "true" while "Sendeanimation" ends
            // "false".
            Check(check);
        }
    }
    // The index travels as text because Type reads the list index from its first text.
    static void Choose(const QString& caption, int index) { Type(RowOf(caption), {QString::number(index)}); }
    static bool Ticked(const QString& caption) {
        // Assumes the row is a TEEEAuswahlFeld; any other row type gives a null cast.
        return RowOf<TEEEAuswahlFeld>(caption)->CheckBox()->isChecked();
    }
    // The picture of one colour in the test's folder.
    std::string PictureFile(const char* name, int width, int height, QRgb color) {
        // Every pixel gets the one colour, so 0xFF20A040 gives a fully opaque green picture of the
        // given size.
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = dir.filePath(name);
        // EXPECT_TRUE only records a failed save; the path is returned either way.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path.toStdString();
    }
    // A file with a picture's name that holds no picture.
    std::string BrokenFile(const char* name) {
        const std::string path = dir.filePath(name).toStdString();
        // The temporary stream is flushed and closed at the end of the statement, so the file
        // exists with its non-picture text before the path is returned.
        std::ofstream(path) << "kein Bild";
        return path;
    }

    // QTemporaryDir removes its folder and the files in it when the fixture is destroyed, so each
    // test starts with its own empty folder.
    QTemporaryDir dir;
    // Collects the texts of shown messages in shown, which the unreadable-picture test clears and
    // counts.
    edittest::RecordedMessages messages;
    // Its held and trayAvailable flags are read and set by the tray-mode test.
    edittest::FakeTrayWindow trayWindow;
};

// Each row writes the key it stands for (both keys for a pair) and no other.
TEST_F(SenderPagesTest, EditsLandInTheKeysOfTheirRows) {
    // An empty typed list marks a check-box row, which Type toggles instead of filling.
    struct Case {
        TElementRecord kind;
        const char* caption;
        std::vector<QString> typed;
        std::map<std::string, std::string> keys;
    };
    // The expected values are matched as substrings of what is stored, not as whole values.
    const Case cases[] = {
        {TElementRecord::StringSend, "Name", {"Senden"}, {{"denom", "Senden"}}},
        {TElementRecord::StringSend, "Hintergrundfarbe", {"$00445566"}, {{"bckGndColor", "$00445566"}}},
        {TElementRecord::StringSend, "Farbe Schriftfeld", {"$00112233"}, {{"editBackColor", "$00112233"}}},
        {TElementRecord::NumericOut, "Einheit", {"mV"}, {{"unit", "mV"}}},
        {TElementRecord::NumericOut, "Nur Ganzzahlen", {}, {{"intOnly", "true"}}},
        {TElementRecord::NumericOut, "Sendeanimation", {}, {{"showAnim", "false"}}},
        {TElementRecord::Switch, "Modus", {"2"}, {{"mode", "dipSwitch"}}},
        {TElementRecord::Switch, "Initialwert", {"5"}, {{"initVal", "5"}}},
        {TElementRecord::Switch, "Beschriftung (=1)", {"An"}, {{"caption1", "An"}}},
        {TElementRecord::BmpButton, "Modus", {"3"}, {{"mode", "freeNumber"}}},
        {TElementRecord::BmpButton, "Taster gedrückt", {"unten.png"}, {{"fileImageDown", "unten.png"}}},
        {TElementRecord::BmpButton, "Taster markiert", {"drauf.png"}, {{"fileImageOver", "drauf.png"}}},
        {TElementRecord::BmpSwitch, "Modus", {"1"}, {{"mode", "freeText"}}},
        {TElementRecord::BmpSwitch, "Schaltstellung 1", {"s1.png"}, {{"fileImage2", "s1.png"}}},
        {TElementRecord::BmpSwitch, "Stellung 0 markiert", {"s0m.png"}, {{"fileImage3", "s0m.png"}}},
        {TElementRecord::BmpSwitch, "Stellung 1 markiert", {"s1m.png"}, {{"fileImage4", "s1m.png"}}},
        {TElementRecord::BmpSlider, "Ausrichtung", {"0"}, {{"orientation", "horz"}}},
        {TElementRecord::BmpSlider, "Schieber", {"k.png"}, {{"fileImage2", "k.png"}}},
        {TElementRecord::BmpSlider, "Hintergr. markiert", {"hm.png"}, {{"fileImage3", "hm.png"}}},
        {TElementRecord::BmpSlider, "Schieber markiert", {"km.png"}, {{"fileImage4", "km.png"}}},
        {TElementRecord::BmpSlider,
         "Versatz Anschlag",
         {"4", "7"},
         {{"endOffset1", "4"}, {"endOffset2", "7"}}},
        {TElementRecord::BmpSlider, "Achsenversatz", {"-3"}, {{"axialOffset", "-3"}}},
        {TElementRecord::BmpSlider, "Schritte Schieber", {"8"}, {{"slideSteps", "8"}}},
        {TElementRecord::BmpSlider, "Skalenbereich", {"-5", "50"}, {{"minScale", "-5"}, {"maxScale", "50"}}},
        {TElementRecord::BmpSlider, "Nachkommastellen", {"2"}, {{"decimal", "2"}}},
        {TElementRecord::BmpSlider, "Feste Kommastellen", {}, {{"fixedDecimal", "true"}}},
        {TElementRecord::TrayIcon, "Eingang", {"#3"}, {{"source", "#3"}}},
        {TElementRecord::TrayIcon, "Ausgang (Klick)", {"#7"}, {{"outSource", "#7"}}},
        {TElementRecord::TrayIcon, "Tray-Modus", {}, {{"trayMode", "true"}}},
        {TElementRecord::TrayIcon, "Offlinesymbol", {"aus.png"}, {{"offlineIconFile", "aus.png"}}},
        {TElementRecord::TrayIcon, "Anzahl Symbole", {"4"}, {{"iconQty", "4"}}},
        {TElementRecord::TrayIcon, "Symboldatei (=0)", {"null.png"}, {{"iconFile0", "null.png"}}},
    };
    // Each case makes a fresh element, so edits from earlier cases never show up as changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TOVElement* e = New(c.kind);
        ClickImage(e);
        // The element must be selected and its own listing shown before RowOf searches, since
        // RowOf reads the current listing.
        ASSERT_EQ(TPropertyEditor::CurrentElement(), e);
        ASSERT_EQ(TPropertyEditor::CurrentListing(), e->EditorListing());
        TEEEintrag* row = RowOf(c.caption);
        ASSERT_NE(row, nullptr);
        // A snapshot of every key; comparing it with the values after the edit gives exactly the
        // keys the row wrote.
        const auto before = SectionValues(e);
        Type(row, c.typed);
        std::map<std::string, std::string> changed;
        for (const auto& [key, value] : SectionValues(e))
            if (before.at(key) != value) changed[key] = value;
        std::set<std::string> keys;
        for (const auto& [key, value] : changed)
            keys.insert(key);
        std::set<std::string> expected;
        for (const auto& [key, value] : c.keys) {
            expected.insert(key);
            if (changed.contains(key)) {
                // find instead of equality lets the stored text hold more than the typed value, as
                // long as it contains it, e.g. "$00445566".
                EXPECT_NE(changed.at(key).find(value), std::string::npos) << changed.at(key);
            }
        }
        // Equal sets catch both a missing write and a stray one; a pair row must change both of
        // its keys, e.g. minScale and maxScale.
        EXPECT_EQ(keys, expected);
        // Closes the page so the next case starts with no element selected.
        TPropertyEditor::HidePanel();
    }
}

// The caption rows of a switch bar and the icon file rows of a tray icon: one per switch or icon.
TEST_F(SenderPagesTest, CountRowsShowOneRowPerItem) {
    struct Case {
        TElementRecord kind;
        const char* countCaption;
        const char* itemCaption;
        int startCount, newCount;
        const char* lastKey;
    };
    // A new switch bar shows 2 caption rows and a new tray icon 1 file row; with 4 captions the
    // last row is (=3), so its key is caption3.
    const Case cases[] = {{TElementRecord::Switch, "Schaltflächen", "Beschriftung", 2, 4, "caption3"},
                          {TElementRecord::TrayIcon, "Anzahl Symbole", "Symboldatei", 1, 3, "iconFile2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countCaption);
        TOVElement* changed = New(c.kind, 20);
        // The second element is never edited; clicking it later shows that the row count follows
        // each element, not the page.
        TOVElement* plain = New(c.kind, 200);
        // Item rows are captioned with the index in brackets, e.g. "Beschriftung (=3)".
        const auto itemRow = [&](int n) { return RowOf(QString("%1 (=%2)").arg(c.itemCaption).arg(n)); };
        const auto shownRows = [&] {
            int shown = 0;
            // Ten item rows are assumed; the count is one past the last shown index, and the next
            // loop demands that every row below it is shown too, so there are no gaps.
            for (int n = 0; n < 10; ++n)
                if (!itemRow(n)->isHidden()) shown = n + 1;
            for (int n = 0; n < shown; ++n)
                EXPECT_FALSE(itemRow(n)->isHidden()) << n;
            return shown;
        };
        ClickImage(changed);
        EXPECT_EQ(shownRows(), c.startCount);
        Type(RowOf(c.countCaption), {QString::number(c.newCount)});
        EXPECT_EQ(shownRows(), c.newCount);
        // The rows lie one below the other, the hidden ones taking no room.
        TEEEintrag* last = itemRow(c.newCount - 1);
        // Rows are 40 high: with 4 shown rows the last lies 120 below row 0.
        EXPECT_EQ(last->y(), itemRow(0)->y() + 40 * (c.newCount - 1));
        const auto& rows = TPropertyEditor::CurrentListing()->Rows();
        // The row after item 9 in listing order; since the hidden items 4 to 9 take no room it
        // must sit straight under the last shown row.
        TEEEintrag* below = *(std::find(rows.begin(), rows.end(), itemRow(9)) + 1);
        EXPECT_EQ(below->y(), last->y() + 40);

        const auto before = SectionValues(changed);
        // Typing into the last shown row must write the highest key in use, showing the row is
        // tied to its index.
        Type(last, {"neu.png"});
        const auto after = SectionValues(changed);
        EXPECT_NE(before.at(c.lastKey), after.at(c.lastKey));
        EXPECT_NE(after.at(c.lastKey).find("neu.png"), std::string::npos);

        // Clicking back and forth proves the plain element keeps its start count while the changed
        // one keeps the new count.
        ClickImage(plain);
        EXPECT_EQ(shownRows(), c.startCount);
        ClickImage(changed);
        EXPECT_EQ(shownRows(), c.newCount);
    }
}

// Turning a switch bar reloads the page: the size row shows the turned size.
TEST_F(SenderPagesTest, SwitchBarOrientationReloadsTheSizeRow) {
    TOVElement* bar = New(TElementRecord::Switch);
    ClickImage(bar);
    // The size row is looked up once; the checks below read new text from this same row after each
    // turn.
    auto* size = RowOf<TEEEIntPaar>("Abmaße");
    // Turning to 1 and then back to 0 must change the size each time, as the bar swaps its width
    // and height.
    for (int orientation : {1, 0}) {
        SCOPED_TRACE(orientation);
        const QSize was = bar->size();
        Choose("Ausrichtung", orientation);
        EXPECT_NE(bar->size(), was);
        EXPECT_EQ(size->Edit(0)->text(), QString::number(bar->width()));
        EXPECT_EQ(size->Edit(1)->text(), QString::number(bar->height()));
        // The selection frame reaches 3 pixels beyond the bar on every side: a bar at 20,20 sized
        // 100 by 40 gives a frame at 17,17 sized 106 by 46.
        EXPECT_EQ(SelectionFrame(Image(bar))->geometry(), bar->geometry().adjusted(-3, -3, 3, 3));
    }
}

// The switch bar's title takes room: showing it grows the bar, and the size row says so. Its
// control channel is edited on a sub-page.
TEST_F(SenderPagesTest, SwitchBarTitleAndControlChannel) {
    auto* bar = dynamic_cast<TOVSwitch*>(New(TElementRecord::Switch));
    ClickImage(bar);
    auto* size = RowOf<TEEEIntPaar>("Abmaße");
    const int height = bar->height();
    // Ticking the box on the name row shows the title, which must make the bar taller.
    Check(RowOf<TEEEZeichenUAuswahl>("Name")->CheckBox());
    EXPECT_GT(bar->height(), height);
    EXPECT_EQ(size->Edit(1)->text(), QString::number(bar->height()));
    EXPECT_EQ(SelectionFrame(Image(bar))->geometry(), bar->geometry().adjusted(-3, -3, 3, 3));

    auto* opener = RowOf<TEEESubLister>("Steuerkanal");
    ASSERT_NE(opener, nullptr);
    // Open shows a sub-page; its row 0 carries the caption and row 2 is taken as the input row, so
    // the test depends on that order.
    opener->Open();
    TEESubListing* sub = TPropertyEditor::CurrentSubListing();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(Caption(sub->Rows().at(0)), "Steuerkanal");
    auto* control = dynamic_cast<TEEEEingang*>(sub->Rows().at(2));
    ASSERT_NE(control, nullptr);
    Enter(control->Edit(), "#12");
    EXPECT_EQ(bar->GetControlSource(), "#12");
    EXPECT_NE(SectionValues(bar).at("controlSource").find("#12"), std::string::npos);
    // Going back leaves the sub-page, so no sub-listing is current afterwards.
    TPropertyEditor::BackClick();
    EXPECT_EQ(TPropertyEditor::CurrentSubListing(), nullptr);
}

// The bitmap instruments show the free text row and the free number row in their modes only,
// and their size only as the pictures make it.
TEST_F(SenderPagesTest, BitmapPagesShowTheFreeRowOfTheModeAndTheSizeOnly) {
    struct Case {
        TElementRecord kind;
        int mode;
        bool text, number;
    };
    // The mode numbers differ by kind: on a bitmap button 3 is free number and 2 free text, on a
    // bitmap switch 2 is free number and 1 free text.
    const Case cases[] = {
        {TElementRecord::BmpButton, 3, false, true},  {TElementRecord::BmpButton, 2, true, false},
        {TElementRecord::BmpButton, 1, false, false}, {TElementRecord::BmpButton, 0, false, false},
        {TElementRecord::BmpSwitch, 2, false, true},  {TElementRecord::BmpSwitch, 1, true, false},
        {TElementRecord::BmpSwitch, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.kind)) + " mode " + std::to_string(c.mode));
        TOVElement* standard = New(c.kind, 200);
        TOVElement* e = New(c.kind, 20);
        ClickImage(e);
        TEEEintrag* mode = RowOf("Modus");
        // These row pointers are taken once and used again after clicking the other element, so
        // both elements of a kind must show the same listing rows.
        TEEEintrag* text = RowOf("Ausgabetext (S):");
        TEEEintrag* number = RowOf("Ausgabewert (F):");
        Choose("Modus", c.mode);
        EXPECT_EQ(text->isHidden(), !c.text);
        EXPECT_EQ(number->isHidden(), !c.number);
        const auto& rows = TPropertyEditor::CurrentListing()->Rows();
        TEEEintrag* after = *(std::find(rows.begin(), rows.end(), number) + 1);
        // The free rows follow the mode row, and only a shown one takes room: mode 3 on a button
        // shows just the number row, so the next row lies 80 below the mode row, against 40 when
        // both are hidden.
        EXPECT_EQ(after->y(), mode->y() + (c.text || c.number ? 80 : 40));
        ClickImage(standard);
        EXPECT_TRUE(text->isHidden() && number->isHidden()) << "a new one is in standard mode";
    }
    for (TElementRecord kind :
         {TElementRecord::BmpButton, TElementRecord::BmpSwitch, TElementRecord::BmpSlider}) {
        SCOPED_TRACE(int(kind));
        TOVElement* e = New(kind, 300);
        ClickImage(e);
        auto* size = RowOf<TEEEIntPaar>("Abmaße");
        // Both size fields are disabled, since the pictures and the frame set the size.
        EXPECT_FALSE(size->Edit(0)->isEnabled());
        EXPECT_FALSE(size->Edit(1)->isEnabled());
        EXPECT_EQ(size->Edit(0)->text(), QString::number(e->width()));
        EXPECT_EQ(size->Edit(1)->text(), QString::number(e->height()));
        const QSize was = e->size();
        const int frame = e->GetFrameWidth();
        // Widening the frame by 3 adds 3 on each side, so both width and height grow by 6.
        Enter(RowOf<TEEEIntFeld>("Rahmenbreite")->Edit(), QString::number(frame + 3));
        EXPECT_EQ(e->size(), was + QSize(6, 6)) << "the frame lies around the picture";
        EXPECT_EQ(size->Edit(0)->text(), QString::number(e->width()));
        EXPECT_EQ(size->Edit(1)->text(), QString::number(e->height()));
    }
}

// A free text to send refuses ";" and "#" as it is typed, as it refuses double quotes: no frame
// could carry it, so every click would only be refused.
TEST_F(SenderPagesTest, FreeTextsToSendRefuseTheFrameMarks) {
    // stored reads the free text back through the element's own getter; the static_cast holds
    // because each case's kind fixes the type.
    const struct {
        TElementRecord kind;
        int freeTextMode;
        std::function<std::string(TOVElement*)> stored;
    } cases[] = {
        {TElementRecord::Button, 2, [](TOVElement* e) { return static_cast<TOVButton*>(e)->GetFreeText(); }},
        {TElementRecord::BmpButton, 2,
         [](TOVElement* e) { return static_cast<TOVBmpButton*>(e)->GetFreeText(); }},
        {TElementRecord::BmpSwitch, 1,
         [](TOVElement* e) { return static_cast<TOVBmpSwitch*>(e)->GetFreeText(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        TOVElement* e = New(c.kind);
        ClickImage(e);
        Choose("Modus", c.freeTextMode);
        auto* row = RowOf<TEEEZeichenfeld>("Ausgabetext (S):");
        ASSERT_NE(row, nullptr);
        TRowEdit* edit = row->Edit();
        edit->setFocus();
        // The keys go in one at a time; ';', '#' and '"' are dropped, so "an;a#u\"s" leaves
        // "anaus".
        QTest::keyClicks(edit, "an;a#u\"s");
        EXPECT_EQ(edit->text(), "anaus");
        // The refusal mark stays after the dropped key until the edit is confirmed with Return.
        EXPECT_TRUE(edit->ShowsRefusal());
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(c.stored(e), "anaus");
        EXPECT_FALSE(edit->ShowsRefusal());
    }
    // A name may still hold them.
    TOVElement* button = New(TElementRecord::Button, 200);
    ClickImage(button);
    // The name row does not filter these marks, so the name keeps them as typed.
    Enter(RowOf<TEEEZeichenUAuswahl>("Name")->Edit(), "P;1#");
    EXPECT_EQ(button->GetName(), "P;1#");
}

// A picture file that cannot be read keeps the picture shown and the page says why; the size
// follows a picture that was read.
TEST_F(SenderPagesTest, UnreadablePictureKeepsTheOldOneAndThePageSaysSo) {
    struct Case {
        TElementRecord kind;
        const char* caption;
        // The size follows this picture.
        bool sized;
    };
    // sized marks the picture the element's size follows; the marked-state pictures and the tray
    // icon's files do not set it.
    const Case cases[] = {{TElementRecord::BmpButton, "Taster ungedrückt", true},
                          {TElementRecord::BmpButton, "Taster markiert", false},
                          {TElementRecord::BmpSwitch, "Schaltstellung 0", true},
                          {TElementRecord::BmpSlider, "Hintergrund", true},
                          {TElementRecord::BmpSlider, "Schieber markiert", false},
                          {TElementRecord::TrayIcon, "Offlinesymbol", false},
                          {TElementRecord::TrayIcon, "Symboldatei (=0)", false}};
    // A 60 by 30 picture; with a frame width of 2 the element becomes 64 by 34.
    const std::string good = PictureFile("gut.png", 60, 30, 0xFF20A040);
    const std::string broken = BrokenFile("kaputt.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TOVElement* e = New(c.kind);
        ClickImage(e);
        auto* row = RowOf<TEEEBildDatei>(c.caption);
        ASSERT_NE(row, nullptr);
        auto* size = RowOf<TEEEIntPaar>("Abmaße");
        // Clearing before each step makes the counts below refer to that step alone.
        messages.shown.clear();
        Enter(row->Edit(), QString::fromStdString(good));
        EXPECT_TRUE(messages.shown.empty());
        const QSize sized = e->size();
        if (c.sized) {
            const int f = e->GetFrameWidth();
            EXPECT_EQ(sized, QSize(60 + 2 * f, 30 + 2 * f));
        }
        EXPECT_EQ(size->Edit(0)->text(), QString::number(e->width()));
        EXPECT_EQ(size->Edit(1)->text(), QString::number(e->height()));

        Enter(row->Edit(), QString::fromStdString(broken));
        // Exactly one message is expected, naming both the reason and the file.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].find("konnte nicht gelesen werden"), std::string::npos)
            << messages.shown[0];
        EXPECT_NE(messages.shown[0].find("kaputt.png"), std::string::npos) << messages.shown[0];
        // For tray icons only the message is checked, not the size.
        if (c.kind != TElementRecord::TrayIcon) {
            EXPECT_EQ(e->size(), sized) << "the picture read before stays";
            EXPECT_EQ(size->Edit(0)->text(), QString::number(sized.width()));
        }
        messages.shown.clear();
        // An empty field confirmed with Return falls back to the built-in picture, which must
        // bring no message.
        row->Edit()->clear();
        QTest::keyClick(row->Edit(), Qt::Key_Return);
        EXPECT_TRUE(messages.shown.empty()) << "no file: the built-in picture";
    }
}

// The tray-mode box shows what the tray icon has: ticked only when it holds tray mode, and then
// the click's output row goes, since clicks bring the window back instead.
TEST_F(SenderPagesTest, TrayModeBoxShowsWhatTheIconHas) {
    TOVElement* first = New(TElementRecord::TrayIcon, 20);
    TOVElement* second = New(TElementRecord::TrayIcon, 200);
    auto trayMode = [](TOVElement* e) { return dynamic_cast<TOVTrayIcon*>(e)->GetTrayMode(); };
    ClickImage(first);
    TEEEintrag* click = RowOf("Ausgang (Klick)");
    EXPECT_FALSE(click->isHidden());
    // Ticking gives the first icon tray mode and hides its click output row.
    Check(RowOf<TEEEAuswahlFeld>("Tray-Modus")->CheckBox());
    EXPECT_TRUE(trayMode(first));
    EXPECT_TRUE(Ticked("Tray-Modus"));
    EXPECT_TRUE(click->isHidden());

    ClickImage(second);
    EXPECT_FALSE(Ticked("Tray-Modus"));
    EXPECT_FALSE(click->isHidden());
    // While the first icon holds tray mode the second cannot take it; the page is loaded again, so
    // the box goes back to unticked.
    Check(RowOf<TEEEAuswahlFeld>("Tray-Modus")->CheckBox());
    EXPECT_FALSE(trayMode(second)) << "one holder at a time";
    EXPECT_FALSE(Ticked("Tray-Modus")) << "the page loaded again";
    EXPECT_FALSE(click->isHidden());

    ClickImage(first);
    // Ticking again on the holder takes tray mode away: the icon drops it, the fake window is no
    // longer held, and the click row returns.
    Check(RowOf<TEEEAuswahlFeld>("Tray-Modus")->CheckBox());
    EXPECT_FALSE(trayMode(first));
    EXPECT_FALSE(trayWindow.held);
    EXPECT_FALSE(click->isHidden());

    // With no tray on the desktop, ticking is refused and the box stays unticked.
    trayWindow.trayAvailable = false;
    Check(RowOf<TEEEAuswahlFeld>("Tray-Modus")->CheckBox());
    EXPECT_FALSE(trayMode(first)) << "no tray on the desktop";
    EXPECT_FALSE(Ticked("Tray-Modus"));
    EXPECT_FALSE(click->isHidden());
}

} // namespace
