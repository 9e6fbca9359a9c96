/*
 * Tests copying and pasting instruments through the clipboard, keyed by the TCopyPaste format
 * name. The fixture builds a button with several properties set, so that a comparison of saved
 * section values covers them, and it can put raw bytes on the clipboard under that format. The
 * tests check three things: pasting creates copies at the sheet's corner, a copy taken on one
 * sheet pastes onto the sheet shown, and bytes that do not refer to a living copied instrument
 * paste nothing.
 */
#include "tests/editing/EditingFixture.h"

#include <QMimeData>
#include <unistd.h>

namespace {

using edittest::EditingTest;

class CopyPasteTest : public EditingTest {
protected:
    // Each property set here differs from a fresh button, so a paste that dropped one would change
    // the section values.
    static TOVButton* Button(int left, int top) {
        auto* b = Create<TOVButton>(left, top);
        b->SetName("Los");
        b->SetSource("#4");
        b->SetMode(TOVButton::FreeText);
        b->SetFreeText("go");
        b->SetFrameWidth(3);
        return b;
    }
    static void PutOnClipboard(const QByteArray& bytes) {
        // QClipboard::setMimeData takes ownership of the data object, so it is not deleted here.
        auto* data = new QMimeData;
        data->setData(TCopyPaste::FormatName, bytes);
        QApplication::clipboard()->setMimeData(data);
    }
};

TEST_F(CopyPasteTest, PasteMakesCopiesOfTheCopiedInstrumentAtTheSheetsCorner) {
    TOVButton* original = Button(70, 80);
    ClickImage(original);
    Key(Qt::Key_C, Qt::ControlModifier);
    // The copy puts 8 bytes on the clipboard under the instrument format.
    ASSERT_EQ(QApplication::clipboard()->mimeData()->data(TCopyPaste::FormatName).size(), 8);
    // Two pastes make two copies; together with the original the sheet holds three instruments.
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    std::vector<TOVElement*> all = Instruments(CurrentSheet);
    ASSERT_EQ(all.size(), 3u);

    // A copy must equal the original in every key except position, which is 0,0.
    std::map<std::string, std::string> expected = SectionValues(original);
    expected["position"] = "x=0 y=0";
    for (TOVElement* copy : {all[1], all[2]}) {
        EXPECT_EQ(SectionValues(copy), expected);
        EXPECT_EQ(copy->pos(), QPoint(0, 0));
        EXPECT_EQ(Image(copy)->pos(), QPoint(0, 0));
    }

    // Renaming a copy does not change what the clipboard refers to: the next paste still copies
    // the original, named Los.
    all[1]->SetName("Kopie");
    Key(Qt::Key_V, Qt::ControlModifier);
    all = Instruments(CurrentSheet);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3]->GetName(), "Los") << "pasting again copies the copied instrument";
}

// The button is created on the second sheet, and the copy comes from its image's context menu.
TEST_F(CopyPasteTest, CopyFromTheImageMenuPastesOntoTheSheetShown) {
    SheetTabs->AddTab();
    SheetTabs->SelectTab(1);
    TSheet* second = CurrentSheet;
    TOVButton* original = Button(50, 50);
    Press(original, {5, 5}, Qt::RightButton);
    Release(original, {5, 5}, Qt::RightButton);
    // The copy action is triggered directly, and the image menu is hidden afterwards, because the
    // right-click opened it.
    EditMode->Popup.Copy->trigger();
    EditMode->Popup.ImageMenu->hide();

    SheetTabs->SelectTab(0);
    ASSERT_NE(CurrentSheet, second);
    // Pasting from the sheet menu on the first sheet puts the copy there and leaves the second
    // sheet with only the original.
    EditMode->Popup.SheetPaste->trigger();
    ASSERT_EQ(Instruments(CurrentSheet).size(), 1u);
    EXPECT_EQ(Instruments(CurrentSheet)[0]->GetName(), "Los");
    EXPECT_EQ(Instruments(second), std::vector<TOVElement*>{original});
}

// Each paste below must leave only other on the sheet.
TEST_F(CopyPasteTest, NothingIsPastedWithoutALivingCopiedInstrument) {
    TOVButton* gone = Button(10, 10);
    ClickImage(gone);
    Key(Qt::Key_C, Qt::ControlModifier);
    const QByteArray copied = QApplication::clipboard()->mimeData()->data(TCopyPaste::FormatName);
    // Deleting the copied button leaves its bytes on the clipboard; pasting them afterwards makes
    // nothing.
    Key(Qt::Key_Delete);
    TOVButton* other = Button(10, 10);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Instruments(CurrentSheet), std::vector<TOVElement*>{other}) << "the copied one was deleted";

    ClickImage(other);
    Key(Qt::Key_C, Qt::ControlModifier);
    QByteArray fromElsewhere = QApplication::clipboard()->mimeData()->data(TCopyPaste::FormatName);
    // The eighth byte with one bit flipped gives bytes of the right length that no longer match a
    // copy made here.
    fromElsewhere[7] = char(fromElsewhere[7] ^ 0x40);
    // Stale bytes, altered bytes, bytes cut to 7 and no bytes at all are each pasted in turn.
    const QByteArray cases[] = {copied, fromElsewhere, fromElsewhere.left(7), {}};
    for (const QByteArray& bytes : cases) {
        PutOnClipboard(bytes);
        Key(Qt::Key_V, Qt::ControlModifier);
    }
    // Plain text on the clipboard is not instrument data either.
    QApplication::clipboard()->setText("#1F10;");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Instruments(CurrentSheet), std::vector<TOVElement*>{other});
}

} // namespace
