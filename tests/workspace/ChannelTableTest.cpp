/*
 * Drives the main window's channel table through clicks and key events, and checks its rows
 * against the current sheet's instruments and the per-channel comments in Terminal->Kanal. The
 * fixture adds instruments by their source texts and opens the table with its button. It reads
 * rows back as label text or finds them by channel. Comments go in as single key presses ended by
 * Enter, or by setting the text and calling CommentDone. They are checked in the edit, in the
 * store and after a save and reload.
 */
#include "MainWindowFixture.h"
#include "editing/uEditMode.h"
#include "instruments/uOVInOut.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "workspace/uChannelTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>

namespace {

using mwtest::MainWindowTest;
using mwtest::TestDisplay;

class ChannelTableTest : public MainWindowTest {
protected:
    // Hides the table before the sheet's elements are deleted, and clears comments and the project
    // path, so the next test starts on an empty sheet with no project file.
    void TearDown() override {
        ModeHooks().HidePropertyPanel();
        ChannelTable->Hide();
        TSheet::DeleteElements(CurrentSheet);
        Terminal->ClearComments();
        TFileLoad::ProjectFile.clear();
        MainWindowTest::TearDown();
    }

    // The in side may be an expression such as "#2 * 2"; the out side names the channel sent to.
    static TOVInOut* AddForward(const std::string& in, const std::string& out) {
        TOVInOut* forward = TOVInOut::ElemCreate();
        forward->SetInSource(in);
        forward->SetOutSource(out);
        return forward;
    }
    static void ShowTable() {
        Click(MainForm->ButtonKanalliste);
        ASSERT_TRUE(MainForm->PanelChannelArea->isVisible());
    }
    // Each row as "#channel mark".
    static std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (const TChannelSet* row : ChannelTable->Rows())
            rows.push_back((row->ChannelLabel->text() + " " + row->MarkLabel->text()).toStdString());
        return rows;
    }
    // Linear search over the current rows; nullptr where the table has no row for the channel.
    static TChannelSet* RowOf(int channel) {
        for (TChannelSet* row : ChannelTable->Rows())
            if (row->Channel == channel) return row;
        return nullptr;
    }
    // Types the text over the comment, one character after the other, and finishes with Enter.
    static void EditComment(TChannelSet* row, const QString& text) {
        // selectAll makes the first key replace the old comment. Each code point goes as its own
        // key press, so a character beyond the basic plane arrives whole in one event.
        QLineEdit* edit = row->CommentEdit;
        edit->setFocus();
        edit->selectAll();
        for (const char32_t c : text.toStdU32String()) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&c, 1));
            QApplication::sendEvent(edit, &key);
        }
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

TEST_F(ChannelTableTest, ListsEveryChannelOfTheCompiledInstrumentsInChannelOrderWithItsDirection) {
    AddDisplay("#7 + #3");
    AddForward("#5", "#5");
    AddForward("#2 * 2", "#9");
    // A source that does not compile contributes nothing.
    AddDisplay("#4 +");
    AddDisplay("#7");
    ShowTable();
    // #7 shows once though two displays read it, and #4 not at all. #5 is "ein/aus" because the
    // same element reads and sends it.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"#2 ein", "#3 ein", "#5 ein/aus", "#7 ein", "#9 aus"}));
    // Rows are 25 high with a 1 pixel gap, starting at 26: 26, 52, 78, 104, 130.
    int top = 26;
    for (const TChannelSet* row : ChannelTable->Rows()) {
        EXPECT_EQ(row->y(), top);
        EXPECT_EQ(row->size(), QSize(400, 25));
        top += 26;
    }
    EXPECT_EQ(ChannelTable->Titel()->LblTitel->text(), "Verwendete Kanäle");

    // Built anew each time, from the instruments as they are then.
    AddDisplay("#1");
    ShowTable();
    EXPECT_EQ(Rows().front(), "#1 ein");
    EXPECT_EQ(Rows().size(), 6u);

    // Other modes hide it.
    PressModeTab(miRun);
    EXPECT_FALSE(MainForm->PanelChannelArea->isVisible());
}

TEST_F(ChannelTableTest, ARowClickSelectsTheInstrumentsThatReadOrSendOnItsChannel) {
    TestDisplay* display = AddDisplay("#5");
    TOVInOut* forward = AddForward("#1", "#5");
    TestDisplay* other = AddDisplay("#1");
    other->move(20, 100);
    ShowTable();
    TChannelSet* row = RowOf(5);
    ASSERT_NE(row, nullptr);
    // "ein/aus" because display reads #5 and forward sends it.
    EXPECT_EQ(row->MarkLabel->text(), "ein/aus");
    // The forwarding element sends through a hidden element; the row names the element itself.
    EXPECT_EQ(row->Instruments(), (std::vector<TOVElement*>{display, forward}));

    const auto selected = [] {
        std::vector<TOVElement*> elements;
        for (TEditComp* image : SelectedImages())
            elements.push_back(image->Element);
        return elements;
    };
    Click(row);
    EXPECT_EQ(ChannelTable->SelectedRow(), row);
    EXPECT_EQ(row->Color(), TChannelTable::SelectedColor);
    EXPECT_EQ(selected(), (std::vector<TOVElement*>{display, forward}));
    QTest::mouseClick(RowOf(1)->CommentEdit, Qt::LeftButton);
    EXPECT_EQ(ChannelTable->SelectedRow(), RowOf(1)) << "a click into the comment marks its row too";
    EXPECT_EQ(row->Color(), TChannelTable::RowColor);
    // Row 1 is read by forward and other, so the selection moves to them and row 5 gets its plain
    // colour back.
    EXPECT_EQ(selected(), (std::vector<TOVElement*>{forward, other}));

    // A click on the empty sheet clears the selection and hides the table; so does the
    // background page.
    QTest::mouseClick(TEditPanel::Of(CurrentSheet), Qt::LeftButton, {}, {600, 300});
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(MainForm->PanelChannelArea->isVisible());
    ShowTable();
    Click(MainForm->ButtonHintergrund);
    EXPECT_FALSE(MainForm->PanelChannelArea->isVisible());
}

TEST_F(ChannelTableTest, CommentsAreCutToCharactersCleanedAndKeptInTheProject) {
    AddForward("#12 + #13", "#20");
    ShowTable();
    TChannelSet* row = RowOf(12);
    ASSERT_NE(row, nullptr);
    // 30 characters, three of them two bytes long in UTF-8 and one beyond the basic plane.
    const QString typed = QString("Vorlauf-Temperatur äöü ") + QString::fromUcs4(U"\U0001F525") + "123456";
    ASSERT_EQ(typed.toStdU32String().size(), 30u);
    EditComment(row, typed);
    // The first 26 characters are kept, up to "12": 27 UTF-16 units and 32 UTF-8 bytes, so the cut
    // counts characters.
    EXPECT_EQ(row->CommentEdit->text(),
              QString("Vorlauf-Temperatur äöü ") + QString::fromUcs4(U"\U0001F525") + "12");
    EXPECT_EQ(Terminal->Kanal[12].Comment, row->CommentEdit->text().toStdString());

    // A double quote is refused; a line break becomes a blank.
    EditComment(row, "Zoll\"");
    EXPECT_EQ(row->CommentEdit->text().toStdString(), Terminal->Kanal[12].Comment);
    // A line break cannot be typed into a QLineEdit, so the text is set directly and CommentDone
    // is called to take it.
    RowOf(13)->CommentEdit->setText("zwei\nWörter");
    RowOf(13)->CommentDone();
    EXPECT_EQ(Terminal->Kanal[13].Comment, "zwei Wörter");

    QTemporaryDir dir;
    TFileLoad::ProjectFile = dir.filePath("comments.visu").toStdString();
    bool ok = false;
    TFileLoad::SaveProject(ok);
    ASSERT_TRUE(ok);
    // Read back from the store, since the test does not fix what the quote edit left there.
    const std::string saved12 = Terminal->Kanal[12].Comment;
    // New clears every comment, so the values checked after the reload must come from the file.
    TFileHandling::New();
    EXPECT_EQ(Terminal->Kanal[13].Comment, "");
    TFileLoad::ProjectFile = dir.filePath("comments.visu").toStdString();
    TFileLoad::LoadProject(ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Terminal->Kanal[12].Comment, saved12);
    EXPECT_EQ(Terminal->Kanal[13].Comment, "zwei Wörter");
    // Back in edit mode the table is opened again, so its rows are built from the loaded comments.
    PressModeTab(miEdit);
    ShowTable();
    EXPECT_EQ(RowOf(13)->CommentEdit->text(), "zwei Wörter");
}

TEST_F(ChannelTableTest, TheRowOfChannelZeroTakesNoComment) {
    // Channel 0 carries console text; the project keeps no comment for it.
    AddDisplay("#0 + #1");
    ShowTable();
    TChannelSet* row = RowOf(0);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->CommentEdit->isReadOnly());
    EditComment(row, "Konsole");
    EXPECT_EQ(Terminal->Kanal[0].Comment, "");
    EXPECT_EQ(row->CommentEdit->text(), "");
    // Channel 1 still takes a comment: only the row of channel 0 is read-only.
    EditComment(RowOf(1), "Pumpe");
    EXPECT_EQ(Terminal->Kanal[1].Comment, "Pumpe");
}

TEST_F(ChannelTableTest, AnEditStillOpenIsTakenBeforeTheRowsAreBuiltAnew) {
    AddDisplay("#3");
    ShowTable();
    // Focus only settles in an active window; without it the edit would not hold the focus the
    // rebuild has to meet.
    MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    QLineEdit* edit = RowOf(3)->CommentEdit;
    edit->setFocus();
    // keyClicks types without Enter, so the edit is still open when Show rebuilds the rows.
    QTest::keyClicks(edit, "Pumpe");
    ASSERT_TRUE(edit->hasFocus());
    // Rebuilt while the edit has the focus: the text is kept, and nothing reaches the old rows.
    ChannelTable->Show();
    EXPECT_EQ(Terminal->Kanal[3].Comment, "Pumpe");
    EXPECT_EQ(RowOf(3)->CommentEdit->text(), "Pumpe");
    ChannelTable->Hide();
    EXPECT_FALSE(MainForm->PanelChannelArea->isVisible());
    EXPECT_EQ(ChannelTable->SelectedRow(), nullptr);
}

} // namespace
