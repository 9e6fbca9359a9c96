/*
 * Tests the single row kinds of the property editor on a test page shown for a TestElement. The
 * cases cover parsing of typed values, colour and choice rows, dialogs, picture paths, quotes,
 * when a store happens, the title's disabling, layout of hidden rows, sub-pages, the value table
 * and rebuilding. TestPageOf builds the page once per process. SetUp shows that page for the
 * fixture's element. TearDown hides the panel, has the editor forget the element and restores the
 * decimal mark saved when the fixture was built. The element counts stores, so tests can check how
 * many edits reached it.
 */
#include "channels/uNumConvert.h"
#include "tests/editing/EditingFixture.h"
#include "tests/editing/TestPage.h"
#include "workspace/uShape.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>

namespace {

using edittest::TestElement;
using edittest::TestPage;

// The page of the test element, built once for the process like the program's pages.
TestPage& TestPageOf() {
    // Static, so every test uses the same page and row objects; Build runs only while there is no
    // listing yet.
    static TestPage page;
    if (!page.Listing) page.Build();
    return page;
}

class PropertyRowsTest : public edittest::EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        Show();
    }
    void TearDown() override {
        TPropertyEditor::HidePanel();
        // Comes before the element member is destroyed with the fixture, so the editor keeps no
        // reference to it into the next test.
        TPropertyEditor::ForgetElement(&element);
        // Restores the user's decimal mark, which some tests set to a comma.
        SetUserDecimalMark(mark);
        EditingTest::TearDown();
    }

    // Loads every field from the element; tests call it again after changing the element directly.
    void Show() { TPropertyEditor::ShowListing(TestPageOf().Listing, &element); }
    TEEEintrag* Row(int i) const { return TestPageOf().Listing->Rows().at(std::size_t(i)); }
    template <class R> R* RowAs(int i) const { return dynamic_cast<R*>(Row(i)); }
    static TEEEintrag* SubRow(TEESubListing* sub, int i) { return sub->Rows().at(std::size_t(i)); }

    TestElement element;
    // Read when the fixture is built, before any test changes the mark.
    const char mark = UserDecimalMark();
};

// The text field n of a number, text, colour, font or file row.
TRowEdit* Field(TEEEintrag* row, int n = 0) {
    if (auto* r = dynamic_cast<TEEEPaarFeld*>(row)) return r->Edit(n);
    if (auto* r = dynamic_cast<TEEEDoppelFeld*>(row)) return r->Edit(n);
    if (auto* r = dynamic_cast<TEEEEinfachFeld*>(row)) return r->Edit();
    if (auto* r = dynamic_cast<TEEEZeichenfeld*>(row)) return r->Edit();
    if (auto* r = dynamic_cast<TEEEFarbe*>(row)) return r->Edit();
    if (auto* r = dynamic_cast<TEEEFont*>(row)) return n == 0 ? r->NameEdit() : r->SizeEdit();
    if (auto* r = dynamic_cast<TEEEDateiFeld*>(row)) return r->Edit();
    return nullptr;
}

// A value typed into field n of a row and finished with Return (after text typed into another
// field of the row without finishing it): what the element keeps and what the field then shows.
struct ParseCase {
    const char* name;
    int row;
    int field;
    const char* typed;
    std::function<bool(const TestElement&)> kept;
    const char* shown;
    // When set, this text is typed into the other field (1 - field) without finishing it before
    // the value is entered.
    const char* otherField = nullptr;
};

// The element every case starts from. The cases show its defaults: i1 1, r1 0.5, colour 0xFF, font
// "Mono" size 12.
const TestElement defaults;

// An integer takes only an optional minus and digits; "12a", " 12" and "+12" keep 1 and stay shown
// as typed. A real takes a comma, a point or an exponent and is shown with the comma mark. A word
// in a single field stays shown, but in a pair field it reverts to the stored 0,5. A colour takes
// $hex or decimal and clDefault, and refuses system, negative and larger than RGB values. A font
// size of 0 or less is stored and shown as 9.
const ParseCase parseCases[] = {
    {"IntMinus", TestPage::rInt, 0, "-12", [](auto& e) { return e.i1 == -12; }, "-12"},
    {"IntTrailingLetter", TestPage::rInt, 0, "12a", [](auto& e) { return e.i1 == 1; }, "12a"},
    {"IntLeadingBlank", TestPage::rInt, 0, " 12", [](auto& e) { return e.i1 == 1; }, " 12"},
    {"IntPlus", TestPage::rInt, 0, "+12", [](auto& e) { return e.i1 == 1; }, "+12"},
    {"RealComma", TestPage::rReal, 0, "1,5", [](auto& e) { return e.r1 == 1.5; }, "1,5"},
    {"RealPoint", TestPage::rReal, 0, "1.5", [](auto& e) { return e.r1 == 1.5; }, "1,5"},
    {"RealExponent", TestPage::rReal, 0, "1e3", [](auto& e) { return e.r1 == 1000; }, "1000"},
    {"RealWord", TestPage::rReal, 0, "viel", [](auto& e) { return e.r1 == 0.5; }, "viel"},
    {"IntPairWordStays", TestPage::rIntPair, 0, "Wort", [](auto& e) { return e.i1 == 1; }, "Wort"},
    {"IntPairSecond", TestPage::rIntPair, 1, "7", [](auto& e) { return e.i2 == 7 && e.i1 == 1; }, "7"},
    {"RealPairWordReverts", TestPage::rRealPair, 0, "Wort", [](auto& e) { return e.r1 == 0.5; }, "0,5"},
    {"RealPairSecond", TestPage::rRealPair, 1, "3.25", [](auto& e) { return e.r2 == 3.25; }, "3,25"},
    {"DoubleStoresSecondDespiteFirst", TestPage::rIntDouble, 1, "9",
     [](auto& e) { return e.i1 == 1 && e.i2 == 9; }, "9", "kaputt"},
    {"DoubleStoresBoth", TestPage::rRealDouble, 1, "4", [](auto& e) { return e.r1 == 8 && e.r2 == 4; }, "4",
     "8"},
    {"ColorHex", TestPage::rColor, 0, "$FF", [](auto& e) { return e.color == 0xFF; }, "$FF"},
    {"ColorDecimal", TestPage::rColor, 0, "255", [](auto& e) { return e.color == 0xFF; }, "255"},
    {"ColorDefault", TestPage::rColor, 0, "$20000000", [](auto& e) { return e.color == clDefault; },
     "$20000000"},
    {"ColorSystemRefused", TestPage::rColor, 0, "$80000005", [](auto& e) { return e.color == 0xFF; },
     "$80000005"},
    {"ColorNegativeRefused", TestPage::rColor, 0, "-1", [](auto& e) { return e.color == 0xFF; }, "-1"},
    {"ColorAboveRgbRefused", TestPage::rColor, 0, "$01000000", [](auto& e) { return e.color == 0xFF; },
     "$01000000"},
    {"ColorWordRefused", TestPage::rColor, 0, "rot", [](auto& e) { return e.color == 0xFF; }, "rot"},
    {"FontSizeZero", TestPage::rFont, 1, "0", [](auto& e) { return e.font.Size == 9; }, "9"},
    {"FontSizeNegative", TestPage::rFont, 1, "-3", [](auto& e) { return e.font.Size == 9; }, "9"},
    {"FontSizeWordKeepsSizeAppliesName", TestPage::rFont, 1, "groß",
     [](auto& e) { return e.font.Size == 12 && e.font.Name == "Mono" && e.font.Color == 0x00FF00; }, "12",
     "Mono"},
    {"FontName", TestPage::rFont, 0, "Serif",
     [](auto& e) { return e.font.Name == "Serif" && e.font.Size == 12; }, "Serif"},
    {"FileAsTyped", TestPage::rPicture, 0, "bilder\\a.png", [](auto& e) { return e.file == "bilder\\a.png"; },
     "bilder\\a.png"},
};

TEST_F(PropertyRowsTest, EachRowKindStoresOnlyWhatParses) {
    // The expected texts use the comma mark, so "1.5" is shown back as "1,5".
    SetUserDecimalMark(',');
    for (const ParseCase& c : parseCases) {
        SCOPED_TRACE(c.name);
        // Resets the element and reloads the fields, so each case starts from the defaults.
        element = defaults;
        Show();
        TEEEintrag* row = Row(c.row);
        if (c.otherField) {
            // Selecting first makes the typed text replace the field's content instead of being
            // appended to it.
            Field(row, 1 - c.field)->selectAll();
            QTest::keyClicks(Field(row, 1 - c.field), QString::fromUtf8(c.otherField));
        }
        Enter(Field(row, c.field), QString::fromUtf8(c.typed));
        EXPECT_TRUE(c.kept(element));
        EXPECT_EQ(Field(row, c.field)->text(), QString::fromUtf8(c.shown));
    }
}

TEST_F(PropertyRowsTest, ColourRowShowsDollarFormAndSwatch) {
    const auto* row = RowAs<TEEEFarbe>(TestPage::rColor);
    // The colour 0xFF is shown as "$" and eight hex digits.
    EXPECT_EQ(row->Edit()->text(), "$000000FF");
    EXPECT_EQ(row->Swatch()->Brush(), clRed);
    element.color = clDefault;
    Show();
    // A swatch for clDefault is painted black.
    EXPECT_EQ(row->Swatch()->Brush(), clBlack) << "the default colour counts as black";
}

TEST_F(PropertyRowsTest, ChoiceRowStoresThePositionTheUserPicks) {
    auto* row = RowAs<TEEEAuswahlbox>(TestPage::rChoice);
    QComboBox* combo = row->ComboBox();
    ASSERT_EQ(combo->count(), 3);
    // Setting the shown item from the program stores nothing; only the key press below counts as
    // the user's pick.
    combo->setCurrentIndex(1);
    EXPECT_EQ(element.stores, 0) << "setting the shown item is no edit";
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(element.choice, 2);
    element.choice = 0;
    Show();
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(PropertyRowsTest, DialogsStoreOnOkAndChangeNothingOnCancel) {
    auto* color = RowAs<TEEEFarbe>(TestPage::rColor);
    // With no colour queued, the faked dialog acts as cancelled, so the click opens it once and
    // changes nothing.
    QTest::mouseClick(color->Swatch(), Qt::LeftButton);
    EXPECT_EQ(dialogs.colorDialogs, 1);
    EXPECT_EQ(element.color, TColor(0xFF));
    EXPECT_EQ(color->Edit()->text(), "$000000FF");
    EXPECT_EQ(element.stores, 0);

    dialogs.colors = {0x123456};
    Click(color->Button());
    EXPECT_EQ(element.color, TColor(0x123456));
    EXPECT_EQ(color->Edit()->text(), "$00123456");
    EXPECT_EQ(color->Swatch()->Brush(), TColor(0x123456));

    auto* font = RowAs<TEEEFont>(TestPage::rFont);
    QTest::mouseClick(font->Swatch(), Qt::LeftButton);
    EXPECT_EQ(element.font.Color, TColor(0x00FF00)) << "a cancelled colour dialog changes nothing";
    dialogs.colors = {0x0000AA};
    QTest::mouseClick(font->Swatch(), Qt::LeftButton);
    EXPECT_EQ(element.font.Color, TColor(0x0000AA));
    EXPECT_EQ(element.font.Name, "Sans");

    // A font without a name is stored and shown as "default", and the font dialog leaves the font
    // colour unchanged.
    dialogs.fonts = {TFontData{.Name = "", .Size = 14, .Bold = true}};
    Click(font->Button());
    EXPECT_EQ(element.font.Name, "default") << "a font without name";
    EXPECT_EQ(element.font.Size, 14);
    EXPECT_TRUE(element.font.Bold);
    EXPECT_EQ(element.font.Color, TColor(0x0000AA)) << "the font dialog keeps the colour";
    EXPECT_EQ(font->NameEdit()->text(), "default");
    EXPECT_EQ(font->SizeEdit()->text(), "14");
}

TEST_F(PropertyRowsTest, PictureChosenInTheProjectFolderIsStoredByItsBareName) {
    QTemporaryDir project;
    const std::string folder = project.path().toStdString() + "/";
    // Sets the project folder that the dialog opens in and that chosen paths are compared with.
    TFileLoad::ProjectPath = folder;
    auto* row = RowAs<TEEEBildDatei>(TestPage::rPicture);
    struct {
        // Only a file directly in the project folder is stored by its bare name; another folder,
        // or a sub-folder of the project, keeps the full path.
        std::string chosen;
        std::string stored;
    } cases[] = {{folder + "tank.png", "tank.png"},
                 {"/srv/bilder/tank.png", "/srv/bilder/tank.png"},
                 {folder + "sub/tank.png", folder + "sub/tank.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        dialogs.files = {c.chosen};
        Click(row->Button());
        EXPECT_EQ(dialogs.lastFolder, folder) << "the dialog opens in the project folder";
        EXPECT_NE(dialogs.lastFilter.find("*.png"), std::string::npos);
        EXPECT_EQ(element.file, c.stored);
        EXPECT_EQ(row->Edit()->text().toStdString(), c.stored);
    }
    const int stores = element.stores;
    // No file is queued any more, so the faked dialog is cancelled and neither the store count nor
    // the file changes.
    Click(row->Button());
    EXPECT_EQ(element.stores, stores) << "cancel";
    EXPECT_EQ(element.file, folder + "sub/tank.png");
}

TEST_F(PropertyRowsTest, DoubleQuotesAreRefusedInTextsAndBecomeApostrophesInSources) {
    TRowEdit* text = Field(Row(TestPage::rText));
    text->clear();
    // The quote is dropped as it is typed and the field marks the refusal until Return stores the
    // text.
    QTest::keyClicks(text, "a\"b");
    EXPECT_EQ(text->text(), "ab");
    EXPECT_TRUE(text->ShowsRefusal());
    // The refusal shows as a base colour that differs from the untouched source field.
    EXPECT_NE(text->palette().color(QPalette::Base),
              Field(Row(TestPage::rSource))->palette().color(QPalette::Base))
        << "the refusal shows";
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(element.text, "ab");
    EXPECT_FALSE(text->ShowsRefusal());

    Enter(Field(Row(TestPage::rSource)), "#1 + \"2\"");
    // A source keeps its quotes as apostrophes instead of refusing them.
    EXPECT_EQ(element.source, "#1 + '2'");
}

TEST_F(PropertyRowsTest, OnlyAFieldTheUserChangedIsStored) {
    MainForm->activateWindow();
    // Focus changes only take effect in the active window, and the checks below rely on focus
    // leaving fields.
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    EXPECT_EQ(element.stores, 0) << "loading stores nothing";
    TRowEdit* first = Field(Row(TestPage::rInt));
    TRowEdit* second = Field(Row(TestPage::rText));
    first->setFocus();
    second->setFocus();
    ASSERT_TRUE(second->hasFocus());
    EXPECT_EQ(element.stores, 0) << "leaving an unchanged field";

    QTest::keyClick(second, Qt::Key_Return);
    EXPECT_EQ(element.stores, 1) << "Return stores even an unchanged text";

    first->setFocus();
    // The field already shows 1, so typing "5" gives 15, which is stored when focus leaves.
    QTest::keyClicks(first, "5");
    second->setFocus();
    EXPECT_EQ(element.i1, 15) << "leaving a changed field stores it";
    EXPECT_EQ(element.stores, 2);

    RowAs<TEEEAuswahlFeld>(TestPage::rCheck)->CheckBox()->setChecked(true);
    EXPECT_EQ(element.stores, 2) << "a check box set by the program";
    Check(RowAs<TEEEAuswahlFeld>(TestPage::rCheck)->CheckBox());
    EXPECT_FALSE(element.flag) << "the click unticked it again";
    EXPECT_EQ(element.stores, 3);
}

TEST_F(PropertyRowsTest, HidingThePanelStoresAFieldBeingEdited) {
    // Typing appends to the shown 1, giving 142, which is stored only when the panel is hidden.
    QTest::keyClicks(Field(Row(TestPage::rInt)), "42");
    EXPECT_EQ(element.i1, 1);
    TPropertyEditor::HidePanel();
    EXPECT_EQ(element.i1, 142);
    EXPECT_FALSE(TPropertyEditor::PanelVisible());
}

TEST_F(PropertyRowsTest, TitleCheckBoxGreysTheCaptionAndDisablesEveryRowFromTheThird) {
    auto* title = RowAs<TEEETitelActive>(TestPage::rTitle);
    EXPECT_TRUE(title->CheckBox()->isChecked());
    Check(title->CheckBox());
    EXPECT_TRUE(element.disabled);
    EXPECT_EQ(FromQColor(title->CaptionLabel()->palette().color(QPalette::WindowText)), clGray);
    const auto& rows = TestPageOf().Listing->Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->isEnabled(), i < 2) << "row " << i;

    // Reloading with the element enabled ticks the box, enables the rows and turns the caption
    // black again.
    element.disabled = false;
    Show();
    EXPECT_TRUE(title->CheckBox()->isChecked());
    EXPECT_TRUE(Row(TestPage::rInt)->isEnabled());
    EXPECT_EQ(FromQColor(title->CaptionLabel()->palette().color(QPalette::WindowText)), clBlack);
}

TEST_F(PropertyRowsTest, HiddenRowsTakeNoRoomAndGetItBackWhenShown) {
    // Rows have fixed heights: 1 px for a line, 120 px for a help text and 40 px for a value row.
    EXPECT_EQ(Row(TestPage::rLine)->height(), 1);
    EXPECT_EQ(Row(TestPage::rHelp)->height(), 120);
    EXPECT_EQ(Row(TestPage::rInt)->y(), 41);
    EXPECT_EQ(Row(TestPage::rSubItem3)->y(), Row(TestPage::rHelp)->y() + 120);
    const int realTop = Row(TestPage::rReal)->y();
    const int lastTop = Row(TestPage::rLastLine)->y();

    // The int and text rows are each 40 px tall. Hiding both moves the real row up by 40 and the
    // last line up by 80, so the real row lies between them.
    Row(TestPage::rInt)->hide();
    Row(TestPage::rText)->hide();
    // Hiding a row does not move the others until the page is laid out again.
    TPropertyEditor::LayoutCurrent();
    EXPECT_EQ(Row(TestPage::rReal)->y(), realTop - 40);
    EXPECT_EQ(Row(TestPage::rLastLine)->y(), lastTop - 80);

    Row(TestPage::rInt)->show();
    Row(TestPage::rText)->show();
    TPropertyEditor::LayoutCurrent();
    EXPECT_EQ(Row(TestPage::rReal)->y(), realTop);
    EXPECT_EQ(Row(TestPage::rLastLine)->y(), lastTop);
    // The content ends right below the last line, which is 1 px tall.
    EXPECT_EQ(TestPageOf().Listing->Content()->height(), lastTop + 1);
}

// A sub-page edits the item of the row that opened it, whatever set the item index since.
TEST_F(PropertyRowsTest, SubPageEditsTheItemOfTheRowThatOpenedIt) {
    TEESubListing* sub = TestPageOf().SubA;
    Click(RowAs<TEEESubLister>(TestPage::rSubItem3)->Button());
    ASSERT_EQ(TPropertyEditor::CurrentSubListing(), sub);
    EXPECT_EQ(dynamic_cast<TEEEIndexTitel*>(SubRow(sub, 0))->CaptionLabel()->text(), "Punkt 3");
    // The index is changed after opening, so the test proves that the sub-page stores into item 3,
    // which its row opened, not into item 7.
    TFileLoad::CurrentItemIndex = 7;
    Enter(Field(SubRow(sub, 1)), "11");
    EXPECT_EQ(element.items[3], 11);
    EXPECT_EQ(element.items[7], 0);

    Click(TPropertyEditor::BackButton());
    Click(RowAs<TEEEEingColSub>(TestPage::rCurve5)->Button());
    EXPECT_EQ(dynamic_cast<TEEEIndexTitel*>(SubRow(sub, 0))->CaptionLabel()->text(), "Punkt 5");
    EXPECT_EQ(Field(SubRow(sub, 1))->text(), "0");
    // The second opening, from item 5, must also ignore the index set afterwards.
    TFileLoad::CurrentItemIndex = 3;
    Enter(Field(SubRow(sub, 1)), "12");
    EXPECT_EQ(element.items[5], 12);
    EXPECT_EQ(element.items[3], 11);
}

TEST_F(PropertyRowsTest, NestedSubPagesGoBackOneLevelAtATime) {
    QWidget* bar = TPropertyEditor::SubListingBar();
    TEESubListing* a = TestPageOf().SubA;
    TEESubListing* b = TestPageOf().SubB;
    EXPECT_TRUE(bar->isHidden());
    Click(RowAs<TEEESubLister>(TestPage::rSubItem3)->Button());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FALSE(a->ScrollBox()->isHidden());
    EXPECT_EQ(TPropertyEditor::BackButton()->Caption(), "Zurück");

    QTest::keyClicks(Field(SubRow(a, 1)), "4");
    Click(dynamic_cast<TEEESubLister*>(SubRow(a, 2))->Button());
    // Opening the next sub-page stores the pending "4" of the page below first.
    EXPECT_EQ(element.items[3], 4) << "opening the next page stores the edit below";
    EXPECT_EQ(TPropertyEditor::CurrentSubListing(), b);
    EXPECT_FALSE(b->ScrollBox()->isHidden());

    Click(TPropertyEditor::BackButton());
    EXPECT_EQ(TPropertyEditor::CurrentSubListing(), a);
    EXPECT_TRUE(b->ScrollBox()->isHidden());
    EXPECT_FALSE(bar->isHidden());

    // The field shows 4, so typing "2" gives 42, which going back stores.
    QTest::keyClicks(Field(SubRow(a, 1)), "2");
    Click(TPropertyEditor::BackButton());
    EXPECT_EQ(element.items[3], 42) << "going back stores the edit";
    EXPECT_EQ(TPropertyEditor::CurrentSubListing(), nullptr);
    EXPECT_TRUE(a->ScrollBox()->isHidden());
    EXPECT_TRUE(bar->isHidden());

    Click(RowAs<TEEESubLister>(TestPage::rSubItem3)->Button());
    // Showing the page again resets to its main page, even while a sub-page is open.
    Show();
    EXPECT_TRUE(bar->isHidden()) << "a page opens on its main page";
    EXPECT_TRUE(a->ScrollBox()->isHidden());
}

TEST_F(PropertyRowsTest, ValueTableShowsPairsAsFarAsBothColumnsReach) {
    // The comma mark makes 2.5 show as "2,5".
    SetUserDecimalMark(',');
    auto* table = dynamic_cast<TEEEArrayViewer*>(SubRow(TestPageOf().SubB, 1));
    const QAbstractItemModel* grid = table->Grid()->model();
    struct {
        // Rows reach only as far as the shorter list, so three xs and two ys give two rows. Empty
        // lists give a single row with a blank X cell and a text saying that no values are loaded.
        std::vector<double> xs, ys;
        std::vector<std::pair<QString, QString>> lines;
    } cases[] = {
        {{}, {}, {{" ", "Keine Werte geladen"}}},
        {{1, 2.5, 3}, {10, 20, 30}, {{"1", "10"}, {"2,5", "20"}, {"3", "30"}}},
        {{1, 2, 3}, {7, 8}, {{"1", "7"}, {"2", "8"}}},
    };
    for (const auto& c : cases) {
        element.xs = c.xs;
        element.ys = c.ys;
        TPropertyEditor::ShowSubListing(TestPageOf().SubB);
        EXPECT_EQ(table->CaptionLabel()->text(), "Tabelle: ok");
        EXPECT_EQ(grid->headerData(0, Qt::Horizontal).toString(), "X");
        EXPECT_EQ(grid->headerData(1, Qt::Horizontal).toString(), "Y");
        ASSERT_EQ(grid->rowCount(), int(c.lines.size()));
        for (int i = 0; i < grid->rowCount(); ++i) {
            EXPECT_EQ(grid->index(i, 0).data().toString(), c.lines[std::size_t(i)].first);
            EXPECT_EQ(grid->index(i, 1).data().toString(), c.lines[std::size_t(i)].second);
        }
        // Goes back so the next case opens the sub-page fresh.
        Click(TPropertyEditor::BackButton());
    }
}

TEST_F(PropertyRowsTest, RebuildingAPageKeepsItsRowsAndTheirAccessors) {
    const std::vector<TEEEintrag*> rows = TestPageOf().Listing->Rows();
    const std::vector<TEEEintrag*> subRows = TestPageOf().SubA->Rows();
    // A second Build must keep every row object of the page and its sub-page, so pointers taken
    // before it stay valid.
    TestPageOf().Build();
    EXPECT_EQ(TestPageOf().Listing->Rows(), rows);
    EXPECT_EQ(TestPageOf().SubA->Rows(), subRows);
    Show();
    // After the rebuild the rows still store into the element shown.
    Enter(Field(Row(TestPage::rInt)), "77");
    EXPECT_EQ(element.i1, 77);
    Check(RowAs<TEEEAuswahlFeld>(TestPage::rCheck)->CheckBox());
    EXPECT_TRUE(element.flag);
}

} // namespace
