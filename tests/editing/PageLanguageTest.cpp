#include "tests/editing/EditingFixture.h"
#include "workspace/EmbeddedModalForm.h"
#include "workspace/uAbout.h"
#include "workspace/uLangStrings.h"
#include "workspace/uLangUpdate.h"

#include <QCheckBox>
#include <QLabel>

namespace {

using edittest::EditingTest;

class PageLanguageTest : public EditingTest {
protected:
    void TearDown() override {
        TLanguage::SetLanguage("de");
        TLanguage::SetCode("nn");
        FormAbout->Item->OKCaption = RS(ulangstrings::sok);
        EditingTest::TearDown();
    }

    // The captions the property panel shows, in the order of its controls.
    static QStringList PanelTexts() {
        QStringList texts;
        for (const QWidget* w : MainForm->PanelProperties->findChildren<QWidget*>()) {
            if (const auto* label = qobject_cast<const QLabel*>(w)) texts << label->text();
            if (const auto* check = qobject_cast<const QCheckBox*>(w)) texts << check->text();
            if (const auto* button = qobject_cast<const TRibbonButton*>(w)) texts << button->Caption();
        }
        return texts;
    }
};

// A switch stores what was typed and not stored yet, and the panel stays on the same instrument,
// in the new language; German again restores every caption of the page.
TEST_F(PageLanguageTest, SwitchStoresThePendingEditAndKeepsThePageOnItsInstrument) {
    auto* other = Create<TOVNumericDisp>(300, 20);
    auto* shown = Create<TOVNumericDisp>(20, 20);
    ClickImage(shown);
    auto* decimals = dynamic_cast<TEEEIntFeld*>(Page(TElementRecord::NumericDisp)->Rows().at(9));
    ASSERT_NE(decimals, nullptr);
    const QStringList german = PanelTexts();
    decimals->Edit()->setFocus();
    decimals->Edit()->selectAll();
    QTest::keyClicks(decimals->Edit(), "7");

    TLanguage::SetLanguage("en");
    EXPECT_EQ(shown->GetDecimal(), 7);
    ASSERT_TRUE(TPropertyEditor::PanelVisible());
    EXPECT_EQ(TPropertyEditor::CurrentElement(), shown);
    EXPECT_EQ(decimals->CaptionLabel()->text(), "Decimals");
    EXPECT_EQ(decimals->Edit()->text(), "7");
    EXPECT_EQ(EditMode->Popup.ToFront->text(), "To front");
    Enter(decimals->Edit(), "3");
    EXPECT_EQ(shown->GetDecimal(), 3);
    EXPECT_NE(other->GetDecimal(), 3);

    TLanguage::SetLanguage("de");
    EXPECT_EQ(PanelTexts(), german);
    EXPECT_EQ(TPropertyEditor::CurrentElement(), shown);
    EXPECT_EQ(EditMode->Popup.ToFront->text(), "Nach Vorne");
}

// A panel that was closed stays closed.
TEST_F(PageLanguageTest, AHiddenPanelStaysHidden) {
    auto* d = Create<TOVNumericDisp>(20, 20);
    ClickImage(d);
    TPropertyEditor::HidePanel();
    TLanguage::SetLanguage("zh");
    EXPECT_FALSE(TPropertyEditor::PanelVisible());
    ClickImage(d);
    auto* title = Page(TElementRecord::NumericDisp)->Rows().at(0);
    EXPECT_EQ(title->CaptionLabel()->text(), QString::fromUtf8("数字显示"));
}

} // namespace
