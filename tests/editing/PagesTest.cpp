/*
 * Tests the instruments' property pages. One instrument of each kind that has a page is built,
 * every row is changed as a user would change it, and the test checks that each row writes a key
 * of the section and shows each instrument's own values. Further tests cover where the panel is
 * placed, when typed values are stored, which rows a mode hides and how the rest move up, what a
 * field shows after a store, the sheet background's size, picture-size messages and recaptioning
 * after a language switch. The PagesTest fixture adds recorded messages, a fake tray window and a
 * Change helper. Change chooses an edit by row type and keeps a running counter, so that
 * successive changes enter different values. Most checks compare SectionValues taken before and
 * after a step.
 */
#include "editing/uEditingInit.h"
#include "instruments/uOVAnalogDisp.h"
#include "instruments/uOVChart.h"
#include "instruments/uOVSwitch.h"
#include "platform/uPictureStore.h"
#include "tests/editing/EditingFixture.h"
#include "tests/editing/HookFakes.h"
#include "tests/support/PngHeader.h"
#include "workspace/uSheetTabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <set>

namespace {

using edittest::EditingTest;

// The section tags of the 24 instrument kinds; a kind is checked once it is built and has a page.
const char* const instrumentTags[] = {
    "OVANALOGDISP", "OVNUMERICDISP", "OVTIMECHART",  "OVXYCHART",   "OVREMOTELABEL", "OVSTRINGSEND",
    "OVBUTTON",     "OVLED",         "OVBLINKLED",   "OVFILEREC",   "OVPICTURE",     "OVSWITCH",
    "OVINOUT",      "OVBarGraph",    "OVNUMERICOUT", "OVCLOCK",     "OVBEEP",        "OVMultiLED",
    "OVLUT",        "OVBMPBUTTON",   "OVBmpSwitch",  "OVBmpSlider", "OVTrayIcon",    "OVCONSOLE"};

// Rows of settings that only the page has (the file does not keep them), by section and caption.
const std::map<std::string, std::set<QString>> pageOnlyRows = {
    {"OVCLOCK", {"Ausgabewert", "Nachkommastellen", "Feste Kommastellen"}},
    // The bitmap instruments' size follows their pictures; the row only shows it.
    {"OVBMPBUTTON", {"Abmaße"}},
    {"OVBmpSwitch", {"Abmaße"}},
    {"OVBmpSlider", {"Abmaße"}},
};

// Keys that no row edits: the senders keep their typed text in the instrument alone.
const std::map<std::string, std::set<std::string>> keysWithoutRow = {
    {"OVSTRINGSEND", {"edittext"}},
    {"OVNUMERICOUT", {"edittext"}},
};

// Settings under which every row of a page reaches its key (a chart ignores the mark spacing of a
// Y axis beyond its axis count, whose page the user cannot open then).
const std::map<std::string, std::function<void(TOVElement*)>> pageSetUp = {
    {"OVTIMECHART", [](TOVElement* e) { dynamic_cast<TOVChart*>(e)->SetAxisQty(TOVChart::AxisCount); }},
    {"OVXYCHART", [](TOVElement* e) { dynamic_cast<TOVChart*>(e)->SetAxisQty(TOVChart::AxisCount); }},
    // A gauge greys its slider steps unless it has an output.
    {"OVANALOGDISP", [](TOVElement* e) { dynamic_cast<TOVAnalogDisp*>(e)->SetMode(imOut); }},
    // A switch bar ignores the captions beyond its switch count.
    {"OVSWITCH", [](TOVElement* e) { dynamic_cast<TOVSwitch*>(e)->SetSwitchQty(TOVSwitch::MaxSwitches); }},
};

// The instrument kinds that are built and have a page: a new instrument of each.
std::vector<std::pair<std::string, TOVElement*>> InstrumentsWithPages() {
    // Only kinds whose section is registered, has a factory, builds a TOVElement and returns a
    // non-null EditorListing are kept; elements without a page are deleted at once.
    std::vector<std::pair<std::string, TOVElement*>> made;
    for (const char* tag : instrumentTags) {
        // A tag without a section, or a section without CreateObject, is skipped rather than
        // failing here; the size check in the test catches a registry that builds too few kinds.
        TFLSet* section = TFileLoad::SectionByTag(tag);
        if (!section || !section->CreateObject) continue;
        auto* element = dynamic_cast<TOVElement*>(section->CreateObject());
        if (!element) continue;
        if (element->EditorListing())
            made.emplace_back(tag, element);
        else
            delete element;
    }
    return made;
}

class PagesTest : public EditingTest {
protected:
    // Picture rows say when a file cannot be read; tray mode is granted.
    edittest::RecordedMessages messages;
    edittest::FakeTrayWindow trayWindow;

    // Resets the background before the base TearDown, so that a picture or size chosen by a
    // background test does not carry over into the next test.
    void TearDown() override {
        CurrentSheet->Background().Reset();
        EditingTest::TearDown();
    }

    // Changes the value of every field of the row as a user would. Each change enters other
    // values, as rows on different sub-pages may edit one key (a chart's X range).
    void Change(TEEEintrag* row) {
        // n counts the changes made since the counter was last reset, once per kind. The first
        // change uses "#7", the second "#8", so two rows that edit the same key still enter
        // different values.
        const int n = changes++;
        const QString source = "#" + QString::number(7 + n);
        if (auto* r = dynamic_cast<TEEETitelActive*>(row)) {
            r->CheckBox()->click();
        } else if (auto* r = dynamic_cast<TEEEZeichenUAuswahl*>(row)) {
            Enter(r->Edit(), source);
            r->CheckBox()->click();
        } else if (auto* r = dynamic_cast<TEEEZeichenfeld*>(row)) {
            Enter(r->Edit(), source);
        } else if (auto* r = dynamic_cast<TEEEPaarFeld*>(row)) {
            // Only enabled fields are typed into, because a disabled field cannot take user input.
            // With n = 2 the fields get 39 and 25.
            for (int i = 0; i < 2; ++i)
                if (r->Edit(i)->isEnabled()) Enter(r->Edit(i), QString::number(i == 0 ? 37 + n : 23 + n));
        } else if (auto* r = dynamic_cast<TEEEEinfachFeld*>(row)) {
            // A single number field always gets "3", so a field that already shows 3 changes
            // nothing. The double field below uses EnterOther for that reason.
            Enter(r->Edit(), "3");
        } else if (auto* r = dynamic_cast<TEEEAuswahlFeld*>(row)) {
            r->CheckBox()->click();
        } else if (auto* r = dynamic_cast<TEEEAuswahlbox*>(row)) {
            QComboBox* combo = r->ComboBox();
            // Steps to the next item and wraps around: with three items, index 2 becomes 0.
            const int next = (combo->currentIndex() + 1) % combo->count();
            combo->setCurrentIndex(next);
            // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is
            // emitted here so that the row reacts as it would to a user.
            emit combo->activated(next);
        } else if (auto* r = dynamic_cast<TEEEFarbe*>(row)) {
            // Builds "$" and eight upper-case hex digits: with n = 0, QString::number gives
            // "123456", which is padded to "$00123456".
            Enter(r->Edit(), "$" + QString::number(0x123456 + n, 16).toUpper().rightJustified(8, '0'));
        } else if (auto* r = dynamic_cast<TEEEFont*>(row)) {
            Enter(r->NameEdit(), "Serif");
            Enter(r->SizeEdit(), QString::number(13 + n));
        } else if (auto* r = dynamic_cast<TEEEEingColSub*>(row)) {
            Enter(r->Edit(), source);
            // Queues the colour that the faked colour dialog answers with, before ChooseColor
            // opens it.
            dialogs.colors = {TColor(0x123456 + n)};
            r->ChooseColor();
        } else if (auto* r = dynamic_cast<TEEEDateiFeld*>(row)) {
            Enter(r->Edit(), "datei.txt");
        } else if (auto* r = dynamic_cast<TEEEDoppelFeld*>(row)) {
            // Each field gets one of two values, so it changes even when the default already
            // equals the first value.
            EnterOther(r->Edit(0), "3", "5");
            EnterOther(r->Edit(1), "4", "6");
        }
    }
    // Enters text, or other when the field shows text already (a gauge's thickness is 3).
    static void EnterOther(QLineEdit* edit, const QString& text, const QString& other) {
        // Compares with the text currently shown, so the entered value always differs from it.
        Enter(edit, edit->text() == text ? other : text);
    }
    // The sub-page that the row opens, if any.
    static TEESubListing* SubPageOf(TEEEintrag* row) {
        // Rows that open no sub-page give nullptr; an EingColSub row both edits a value and opens
        // a sub-page.
        if (auto* r = dynamic_cast<TEEESubLister*>(row)) return r->SubListing;
        if (auto* r = dynamic_cast<TEEEEingColSub*>(row)) return r->SubListing;
        return nullptr;
    }
    // Whether the row edits a value (titles, lines and help texts do not).
    static bool Edits(TEEEintrag* row) {
        // Sub-lister and array-viewer rows only open or show data, so they are not expected to
        // write a key.
        return !dynamic_cast<TEEETitel*>(row) && !dynamic_cast<TEEELinie*>(row) &&
               !dynamic_cast<TEEEBeschreibung*>(row) && !dynamic_cast<TEEESubLister*>(row) &&
               !dynamic_cast<TEEEArrayViewer*>(row);
    }
    // What the row's fields show.
    static QString Shown(TEEEintrag* row) {
        // Joins line edits, then check boxes, then combo boxes, in findChildren order. A row with
        // the edit "12" and a ticked box gives "12|x|". The same row shown for two elements can
        // then be compared as strings.
        QString shown;
        for (QLineEdit* edit : row->findChildren<QLineEdit*>())
            shown += edit->text() + "|";
        for (QCheckBox* check : row->findChildren<QCheckBox*>())
            shown += check->isChecked() ? "x|" : "o|";
        for (QComboBox* combo : row->findChildren<QComboBox*>())
            shown += QString::number(combo->currentIndex()) + "|";
        return shown;
    }
    static QString Caption(TEEEintrag* row) {
        // A row without a caption label gives an empty caption, which matches no page-only
        // caption.
        return row->CaptionLabel() ? row->CaptionLabel()->text() : QString();
    }

    // Read and incremented by Change; the test sets it to zero for each kind.
    int changes = 0;
};

// Every row of every page writes a key of its instrument's section and shows the instrument it is
// shown for; every key of the section is written by some row of the page or its sub-pages.
TEST_F(PagesTest, EveryRowEditsAKeyOfItsSectionAndEveryKeyHasARow) {
    const auto kinds = InstrumentsWithPages();
    // A lower bound, so the test fails if the registry builds almost no kinds with pages.
    EXPECT_GE(kinds.size(), 5u);
    for (const auto& [tag, plain] : kinds) {
        SCOPED_TRACE(tag);
        const std::set<QString> pageOnly =
            pageOnlyRows.contains(tag) ? pageOnlyRows.at(tag) : std::set<QString>{};
        // A second instrument from the same factory takes all the changes, while plain keeps its
        // defaults for the comparison at the end.
        auto* changed = dynamic_cast<TOVElement*>(plain->Section->CreateObject());
        ASSERT_NE(changed, nullptr);
        // Both must be distinct objects; otherwise the shown values of plain and changed could not
        // differ.
        ASSERT_NE(changed, plain);
        if (pageSetUp.contains(tag)) pageSetUp.at(tag)(changed);
        changes = 0;
        TEEListing* page = plain->EditorListing();
        TPropertyEditor::ShowListing(page, changed);

        std::set<std::string> written;
        // Held in a std::function so the lambda can call itself for nested sub-pages.
        std::function<void(TEEListing*)> changeRows = [&](TEEListing* listing) {
            const auto& rows = listing->Rows();
            // From the last row up, so that the title's check box disables the other rows last.
            for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
                TEEEintrag* row = *it;
                if (Edits(row)) {
                    // The key set is snapshotted around each row, so a key is credited only to the
                    // row whose change altered its value.
                    const auto before = SectionValues(changed);
                    Change(row);
                    const auto after = SectionValues(changed);
                    std::set<std::string> keys;
                    for (const auto& [key, value] : after)
                        if (before.at(key) != value) keys.insert(key);
                    // Page-only rows must change no key, and every other editing row must change
                    // at least one.
                    if (pageOnly.contains(Caption(row)))
                        EXPECT_TRUE(keys.empty()) << Caption(row).toStdString();
                    else
                        EXPECT_FALSE(keys.empty()) << "row " << (it.base() - rows.begin() - 1) << " "
                                                   << Caption(row).toStdString() << " writes no key";
                    written.insert(keys.begin(), keys.end());
                }
                // The sub-page is shown for its opening row and changed recursively; BackClick
                // then returns to the parent page, so the parent's remaining rows are visible
                // again.
                if (TEESubListing* sub = SubPageOf(row)) {
                    TPropertyEditor::ShowSubListing(sub, row);
                    changeRows(sub);
                    TPropertyEditor::BackClick();
                }
            }
        };
        changeRows(page);
        // Every key of the section except those listed in keysWithoutRow must have been written by
        // some row.
        std::set<std::string> all;
        for (const auto& [key, value] : SectionValues(changed))
            if (!keysWithoutRow.contains(tag) || !keysWithoutRow.at(tag).contains(key)) all.insert(key);
        EXPECT_EQ(written, all);

        // The row pointers are taken once, because showing the same page again for another
        // instrument keeps the same row objects.
        const auto& rows = page->Rows();
        TPropertyEditor::ShowListing(page, plain);
        std::vector<QString> plainShown;
        for (TEEEintrag* row : rows)
            plainShown.push_back(Shown(row));
        TPropertyEditor::ShowListing(page, changed);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Each editing row, page-only rows aside, must show something different for changed
            // than for plain.
            if (!Edits(rows[i]) || pageOnly.contains(Caption(rows[i]))) continue;
            EXPECT_NE(Shown(rows[i]), plainShown[i]) << "row " << i << " " << Caption(rows[i]).toStdString();
        }
        // Hides the panel before the next kind's page is shown.
        TPropertyEditor::HidePanel();
    }
}

TEST_F(PagesTest, PanelLiesLeftOnlyForAnInstrumentInItsRoomAtTheRight) {
    const int w = MainForm->centralWidget()->width();
    // The cases assume a 954 px wide centre with a 400 px panel at its right, at x = w - 400 =
    // 554.
    ASSERT_EQ(w, 954);
    // The panel moves left only when the instrument clears the left 400 px and reaches past x =
    // 554. So 401 + 153 ends at 554 and stays right, 401 + 154 ends at 555 and goes left, and 400
    // + 300 touches the left area and stays right.
    struct {
        int left, width;
        bool atLeft;
    } cases[] = {{400, 300, false},
                 {401, 300, true},
                 {401, w - 400 - 401, false},
                 {401, w - 400 - 400, true},
                 {20, 200, false}};
    auto* d = Create<TOVNumericDisp>(0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " + " + std::to_string(c.width));
        d->setGeometry(c.left, 40, c.width, 40);
        // Reports the new geometry before the click, so the panel's placement uses the moved
        // instrument.
        TOVElement::ElementChanged(d);
        ClickImage(d);
        ASSERT_TRUE(TPropertyEditor::PanelVisible());
        EXPECT_EQ(MainForm->PanelProperties->x(), c.atLeft ? 0 : w - 400);
        // After widening by 20 px, a right panel is expected at w + 20 - 400; a left panel stays
        // at 0.
        MainForm->resize(MainForm->width() + 20, MainForm->height());
        EXPECT_EQ(MainForm->PanelProperties->x(), c.atLeft ? 0 : w + 20 - 400) << "stays on its side";
        // Restores the window size so the next case starts at width 954 again.
        MainForm->resize(954, 524);
    }
    // The background page has no instrument to avoid, so it is always placed at the right.
    Click(MainForm->ButtonHintergrund);
    EXPECT_EQ(MainForm->PanelProperties->x(), w - 400) << "the sheet's page lies right";
    EXPECT_EQ(TPropertyEditor::CurrentElement(), &CurrentSheet->Background());
}

TEST_F(PagesTest, AValueTypedIsStoredByClickingTheEmptySheet) {
    auto* d = Create<TOVNumericDisp>(20, 20);
    ClickImage(d);
    // Row 9 of the numeric display page is its decimals row, whose value starts at 2.
    auto* decimals = dynamic_cast<TEEEIntFeld*>(Page(TElementRecord::NumericDisp)->Rows().at(9));
    ASSERT_NE(decimals, nullptr);
    // Typing without Return or leaving the field does not store, so the display still has 2 until
    // the empty sheet is clicked.
    decimals->Edit()->selectAll();
    QTest::keyClicks(decimals->Edit(), "7");
    EXPECT_EQ(d->GetDecimal(), 2);
    // (600, 300) hits no instrument, so the click both stores the pending edit and closes the
    // panel.
    QTest::mouseClick(TEditPanel::Of(CurrentSheet), Qt::LeftButton, {}, {600, 300});
    EXPECT_EQ(d->GetDecimal(), 7);
    EXPECT_FALSE(TPropertyEditor::PanelVisible());
}

TEST_F(PagesTest, ButtonPageShowsTheFreeRowOfItsMode) {
    auto* standard = Create<TOVButton>(20, 20);
    auto* free = Create<TOVButton>(20, 100);
    TEEListing* page = Page(TElementRecord::Button);
    // Rows 9 and 10 belong to the free text and free number modes. Each shown row takes 40 px, so
    // row 11 moves down 40 for each of them that is shown.
    TEEEintrag* mode = page->Rows().at(8);
    TEEEintrag* text = page->Rows().at(9);
    TEEEintrag* number = page->Rows().at(10);
    TEEEintrag* after = page->Rows().at(11);
    // The second button keeps its initial mode, in which neither free row is shown.
    ClickImage(free);
    EXPECT_TRUE(text->isHidden() && number->isHidden());
    EXPECT_EQ(after->y(), mode->y() + 40);

    QComboBox* combo = dynamic_cast<TEEEAuswahlbox*>(mode)->ComboBox();
    combo->setCurrentIndex(TOVButton::FreeNumber);
    // Emitted by hand, as in Change, so the row stores the mode and relayouts the page.
    emit combo->activated(TOVButton::FreeNumber);
    EXPECT_EQ(free->GetMode(), TOVButton::FreeNumber);
    EXPECT_TRUE(text->isHidden());
    EXPECT_FALSE(number->isHidden());
    EXPECT_EQ(number->y(), mode->y() + 40);
    EXPECT_EQ(after->y(), mode->y() + 80);

    combo->setCurrentIndex(TOVButton::FreeText);
    emit combo->activated(TOVButton::FreeText);
    EXPECT_FALSE(text->isHidden());
    EXPECT_TRUE(number->isHidden());
    EXPECT_EQ(after->y(), mode->y() + 80);

    // Showing the page for the other button applies that button's mode, which hides both free rows
    // again even though the page was last laid out for FreeText.
    ClickImage(standard);
    EXPECT_TRUE(text->isHidden() && number->isHidden());
    EXPECT_EQ(after->y(), mode->y() + 40);
}

TEST_F(PagesTest, ClockPageShowsTheDecimalsOnlyWithTheValue) {
    auto* clock = Create<TOVClock>(20, 20);
    ClickImage(clock);
    const auto& rows = Page(TElementRecord::Clock)->Rows();
    // The value row is found by its caption, and the two rows after it are taken as the decimals
    // and fixed-decimals rows.
    auto showValue =
        std::find_if(rows.begin(), rows.end(), [](TEEEintrag* r) { return Caption(r) == "Ausgabewert"; });
    ASSERT_NE(showValue, rows.end());
    TEEEintrag* decimals = *(showValue + 1);
    TEEEintrag* fixed = *(showValue + 2);
    EXPECT_TRUE(decimals->isHidden() && fixed->isHidden());
    // Check clicks the box, so the first call ticks it and the second unticks it.
    Check(dynamic_cast<TEEEAuswahlFeld*>(*showValue)->CheckBox());
    EXPECT_TRUE(clock->GetShowValue());
    EXPECT_FALSE(decimals->isHidden() || fixed->isHidden());
    EXPECT_EQ(decimals->y(), (*showValue)->y() + 40);
    Check(dynamic_cast<TEEEAuswahlFeld*>(*showValue)->CheckBox());
    EXPECT_TRUE(decimals->isHidden() && fixed->isHidden());
}

TEST_F(PagesTest, ForwardingNameCheckBoxChangesTheHeightTheSizeRowShows) {
    auto* inOut = Create<TOVInOut>(20, 20);
    ClickImage(inOut);
    TEEListing* page = Page(TElementRecord::InOut);
    auto* name = dynamic_cast<TEEEZeichenUAuswahl*>(page->Rows().at(2));
    // Row 7 is the size row. Its height field is disabled here and shows 60 before the name box is
    // ticked.
    auto* size = dynamic_cast<TEEEIntPaar*>(page->Rows().at(7));
    ASSERT_TRUE(name && size);
    EXPECT_EQ(size->Edit(1)->text(), "60");
    EXPECT_FALSE(size->Edit(1)->isEnabled());
    // Ticking the name check box sets the height to 40, and the disabled height field follows.
    Check(name->CheckBox());
    EXPECT_EQ(inOut->height(), 40);
    EXPECT_EQ(size->Edit(1)->text(), "40");
    // The selection frame tracks the new size, 3 px outside the instrument on each side.
    EXPECT_EQ(SelectionFrame(Image(inOut))->geometry(), inOut->geometry().adjusted(-3, -3, 3, 3));
}

TEST_F(PagesTest, AfterAStoreTheFieldShowsWhatTheInstrumentKeeps) {
    const QString longName(40, u'n');
    // A name longer than MaxNameLength is cut to that length, and the field then shows the cut
    // name.
    const QString keptName(TOVElement::MaxNameLength, u'n');
    auto* display = Create<TOVNumericDisp>(20, 30);
    auto* label = Create<TOVRemoteLabel>(200, 30);
    // Each case types into one field, stores it, and states what the field shows afterwards. A
    // refused x reverts to 20, a refused height reverts to the current height, and an accepted y
    // shows as typed.
    struct {
        const char* name;
        TOVElement* element;
        std::size_t row;
        int field;
        QString typed;
        QString shown;
    } cases[] = {
        {"NameWithCheckBox", display, 2, 0, longName, keptName},
        {"NameAlone", label, 2, 0, longName, keptName},
        {"RefusedX", display, 6, 0, "9500", "20"},
        {"RefusedHeight", label, 6, 1, "9001", QString::number(label->height())},
        {"StoredY", label, 5, 1, "44", "44"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClickImage(c.element);
        TEEEintrag* row = Row(c.element->EditorListing(), c.row);
        QLineEdit* edit = nullptr;
        // Name rows of either kind and the position and size pair rows hold the edit in different
        // members, so the edit is looked up by type.
        if (auto* r = dynamic_cast<TEEEZeichenUAuswahl*>(row)) edit = r->Edit();
        if (auto* r = dynamic_cast<TEEEZeichenfeld*>(row)) edit = r->Edit();
        if (auto* r = dynamic_cast<TEEEIntPaar*>(row)) edit = r->Edit(c.field);
        ASSERT_NE(edit, nullptr);
        Enter(edit, c.typed);
        EXPECT_EQ(edit->text(), c.shown);
    }
    // After all the cases the instruments hold the cut name, the old x and the new y.
    EXPECT_EQ(QString::fromStdString(display->GetName()), keptName);
    EXPECT_EQ(display->x(), 20);
    EXPECT_EQ(label->y(), 44);
}

TEST_F(PagesTest, SheetPageSizeFieldsFollowThePictureMode) {
    QTemporaryDir dir;
    // The picture is 400 x 300, which gives the 4:3 ratio behind the derived sizes below.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString file = dir.filePath("wand.png");
    ASSERT_TRUE(picture.save(file));
    TSheetBckgnd& background = CurrentSheet->Background();
    // The set size of 1000 x 500 is what the stretch mode shows, unlike the picture's own size.
    background.SetPicWidth(1000);
    background.SetPicHeight(500);
    Click(MainForm->ButtonHintergrund);
    TEEListing* page = SheetBackgroundPage.Listing;
    auto* mode = dynamic_cast<TEEEAuswahlbox*>(page->Rows().at(4));
    TEEEIntPaar* size = SheetBackgroundPage.SizeRow;
    // Row 6 is the picture file row; entering the path loads the picture, which the size modes
    // below need.
    Enter(dynamic_cast<TEEEBildDatei*>(page->Rows().at(6))->Edit(), file);
    ASSERT_FALSE(background.Picture().isNull());

    // Original mode shows 400 x 300 and fixes both fields. Fixed width keeps 1000 and derives 1000
    // * 300 / 400 = 750. Fixed height keeps 500 and derives 500 * 400 / 300 = 666.67, shown as
    // 667.
    struct {
        int mode;
        const char* width;
        const char* height;
        bool widthEditable, heightEditable;
    } cases[] = {{TSheetBckgnd::pmOrig, "400", "300", false, false},
                 {TSheetBckgnd::pmStretch, "1000", "500", true, true},
                 {TSheetBckgnd::pmFixWidth, "1000", "750", true, false},
                 {TSheetBckgnd::pmFixHeight, "667", "500", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        mode->ComboBox()->setCurrentIndex(c.mode);
        emit mode->ComboBox()->activated(c.mode);
        EXPECT_EQ(background.GetPicMode(), c.mode);
        EXPECT_EQ(size->Edit(0)->text(), c.width);
        EXPECT_EQ(size->Edit(1)->text(), c.height);
        EXPECT_EQ(size->Edit(0)->isEnabled(), c.widthEditable);
        EXPECT_EQ(size->Edit(1)->isEnabled(), c.heightEditable);
    }
    // In the last mode, fixed height, entering 600 gives a width of 600 * 400 / 300 = 800.
    Enter(size->Edit(1), "600");
    EXPECT_EQ(background.ScaledHeight(), 600);
    EXPECT_EQ(size->Edit(0)->text(), "800");

    // Row 2 is the background colour row; the sheet's tab takes the same colour.
    Enter(dynamic_cast<TEEEFarbe*>(page->Rows().at(2))->Edit(), "$00336699");
    EXPECT_EQ(background.GetColor(), TColor(0x336699));
    EXPECT_EQ(SheetTabs->TabColor(), TColor(0x336699)) << "the sheet's tab takes the colour";
}

// A background chosen on the page that is too large ever to be shown says so, not that the
// picture budget is full; one the budget would hold once others let go says that.
TEST_F(PagesTest, TheBackgroundBoxTellsATooLargePictureFromOneOverTheBudget) {
    QTemporaryDir dir;
    const QString huge = dir.filePath("huge.png");
    // Only a header is written, so the size is read from it. 9000 x 9000 at four bytes a pixel is
    // 324,000,000 bytes, and 7000 x 7000 is 196,000,000 bytes.
    ASSERT_TRUE(testsupport::WritePngHeader(huge, 9000, 8, testsupport::PngRgba));
    const QString large = dir.filePath("large.png");
    ASSERT_TRUE(testsupport::WritePngHeader(large, 7000, 8, testsupport::PngRgba));
    Click(MainForm->ButtonHintergrund);
    auto* file = dynamic_cast<TEEEBildDatei*>(SheetBackgroundPage.Listing->Rows().at(6));
    ASSERT_NE(file, nullptr);
    TPictureStore::TReservation others;
    // Holds 5000 * 5000 * 4 = 100,000,000 bytes of the budget, as other pictures would, for the
    // rest of the test.
    ASSERT_TRUE(others.Take(qint64(5000) * 5000 * 4));
    for (const auto& [path, reason] :
         {std::pair{huge, "Bild zu groß"}, std::pair{large, "übersteigt den Speicherrahmen für Bilder"}}) {
        messages.shown.clear();
        Enter(file->Edit(), path);
        // Each choice must show exactly one message, naming the path and the reason.
        ASSERT_EQ(messages.shown.size(), 1u) << path.toStdString();
        EXPECT_EQ(messages.shown[0], path.toStdString() + ": " + reason);
    }
    // Clears the chosen background before the reservation and the temporary files go away.
    CurrentSheet->Background().Reset();
}

// A real picture above the limit by less than a megabyte (5800 x 5800 at 16 bits a channel:
// 256.65 MB as the reader decodes it, 128 MB in the store's four bytes a pixel) is too large,
// chosen alone or after another picture took room from the budget: neither unreadable nor over
// the budget.
TEST_F(PagesTest, ABackgroundJustAboveThePictureLimitIsTooLargeInEitherOrder) {
    QTemporaryDir dir;
    const QString alone = dir.filePath("alone.png");
    // Written as a full picture of 5800 x 5800 at 16 bits a channel, so the size comes from real
    // decoding and not from a header alone.
    ASSERT_TRUE(testsupport::WriteFlatPng(alone, 5800, 16, testsupport::PngRgba));
    const QString after = dir.filePath("after.png");
    // A second copy under another name makes the second choice load the file anew rather than
    // reuse the first.
    ASSERT_TRUE(QFile::copy(alone, after));
    Click(MainForm->ButtonHintergrund);
    auto* file = dynamic_cast<TEEEBildDatei*>(SheetBackgroundPage.Listing->Rows().at(6));
    ASSERT_NE(file, nullptr);
    for (const QString& path : {alone, after}) {
        SCOPED_TRACE(path.toStdString());
        // A new reservation in each iteration; only the second path takes budget space.
        TPictureStore::TReservation others;
        // As an 8-bit picture of 7000 x 7000 would.
        if (path == after) {
            // Reserves 7000 * 7000 * 4 = 196,000,000 bytes before the second choice, so the budget
            // is partly taken when it is made.
            ASSERT_TRUE(others.Take(qint64(7000) * 7000 * 4));
        }
        messages.shown.clear();
        Enter(file->Edit(), path);
        // The only message in either order must be "too large", never unreadable and never over
        // the budget.
        EXPECT_EQ(messages.shown, std::vector<std::string>{path.toStdString() + ": Bild zu groß"});
    }
    CurrentSheet->Background().Reset();
}

TEST_F(PagesTest, LanguageSwitchRecaptionsEveryPageInPlace) {
    auto* d = Create<TOVNumericDisp>(20, 20);
    ClickImage(d);
    // Records the rows of each existing page in kind order; the second loop walks the pages in the
    // same order with n.
    std::vector<std::vector<TEEEintrag*>> before;
    for (int k = 0; k < int(TElementRecord::Count); ++k)
        if (TEEListing* page = Page(TElementRecord(k))) before.push_back(page->Rows());
    // Rebuilding the texts closes the panel and keeps the same row objects in each page.
    RebuildEditingTexts();
    EXPECT_FALSE(TPropertyEditor::PanelVisible());
    std::size_t n = 0;
    for (int k = 0; k < int(TElementRecord::Count); ++k) {
        if (TEEListing* page = Page(TElementRecord(k))) {
            EXPECT_EQ(page->Rows(), before.at(n++));
        }
    }
    // The page is reopened after the rebuild, and its rows still store values into the instrument.
    ClickImage(d);
    auto* decimals = dynamic_cast<TEEEIntFeld*>(Page(TElementRecord::NumericDisp)->Rows().at(9));
    EXPECT_EQ(Caption(decimals), "Nachkommastellen");
    Enter(decimals->Edit(), "4");
    EXPECT_EQ(d->GetDecimal(), 4);
    EXPECT_EQ(EditMode->Popup.ToFront->text(), "Nach Vorne");
}

} // namespace
