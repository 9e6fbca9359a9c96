#include "editing/uEEDialogRows.h"
#include "instruments/uOVBMPButton.h"
#include "instruments/uOVFileRec.h"
#include "instruments/uOVLUT.h"
#include "instruments/uOVTimeChart.h"
#include "tests/editing/EditingFixture.h"
#include "tests/editing/HookFakes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/workspace/CatalogueTexts.h"
#include "workspace/EmbeddedModalForm.h"
#include "workspace/uAbout.h"
#include "workspace/uLangStrings.h"
#include "workspace/uLangUpdate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <fstream>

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

    // The captions of the property panel, in the order of its controls: the ones it shows, or
    // those of every page and sub-page.
    static QStringList PanelTexts(bool shownOnly = true) {
        QStringList texts;
        for (const QWidget* w : MainForm->PanelProperties->findChildren<QWidget*>()) {
            if (shownOnly && !w->isVisible()) continue;
            if (const auto* label = qobject_cast<const QLabel*>(w)) texts << label->text();
            if (const auto* check = qobject_cast<const QCheckBox*>(w)) texts << check->text();
            if (const auto* button = qobject_cast<const TRibbonButton*>(w)) texts << button->Caption();
        }
        return texts;
    }

    // The program's pages and their sub-pages (not the pages other tests build).
    static std::vector<TEEListing*> ProgramListings() {
        std::vector<TEEListing*> listings{SheetBackgroundPage.Listing};
        for (int k = 0; k < int(TElementRecord::Count); ++k)
            if (TEEListing* page = Page(TElementRecord(k))) listings.push_back(page);
        for (std::size_t i = 0, n = listings.size(); i < n; ++i)
            for (TEESubListing* sub : listings[i]->SubListings())
                listings.push_back(sub);
        return listings;
    }

    // Every text of every page and sub-page, shown or not: captions, hints, list items, help texts.
    static QStringList AllPageTexts() {
        QStringList texts;
        for (const TEEListing* listing : ProgramListings()) {
            for (const QWidget* w : listing->ScrollBox()->findChildren<QWidget*>()) {
                texts << w->toolTip();
                if (const auto* label = qobject_cast<const QLabel*>(w)) texts << label->text();
                if (const auto* button = qobject_cast<const QAbstractButton*>(w)) texts << button->text();
                if (const auto* button = qobject_cast<const TRibbonButton*>(w)) texts << button->Caption();
                if (const auto* memo = qobject_cast<const QPlainTextEdit*>(w)) texts << memo->toPlainText();
                if (const auto* memo = qobject_cast<const QTextEdit*>(w)) texts << memo->toPlainText();
                if (const auto* list = qobject_cast<const QComboBox*>(w))
                    for (int i = 0; i < list->count(); ++i)
                        texts << list->itemText(i);
                if (const auto* grid = qobject_cast<const QTableView*>(w))
                    for (int i = 0; i < grid->model()->columnCount(); ++i)
                        texts << grid->model()->headerData(i, Qt::Horizontal).toString();
            }
        }
        texts.removeAll(QString());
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
    EXPECT_EQ(PanelTexts().join(" | ").toStdString(), german.join(" | ").toStdString());
    EXPECT_EQ(TPropertyEditor::CurrentElement(), shown);
    EXPECT_EQ(EditMode->Popup.ToFront->text(), "Nach Vorne");
}

// No page or sub-page of any instrument keeps a German text that the new language translates.
TEST_F(PageLanguageTest, EveryPageAndSubPageSpeaksTheNewLanguage) {
    // Pages not shown start from their unloaded texts.
    TLanguage::SetLanguage("de");
    const QStringList german = AllPageTexts();
    // The fixture sees the rows of every page: many of them are texts a translation changes.
    ASSERT_GT(cattest::UntranslatedGerman(german, "en").size(), 200) << german.join('|').toStdString();
    for (const char* code : {"en", "zh"}) {
        TLanguage::SetLanguage(code);
        EXPECT_EQ(cattest::UntranslatedGerman(AllPageTexts(), code).join(" | ").toStdString(), "") << code;
    }
    TLanguage::SetLanguage("de");
    EXPECT_EQ(AllPageTexts(), german);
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

// The message about a picture file that cannot be read gives its reason in the program's
// language, as the rest of it.
TEST_F(PageLanguageTest, AnUnreadablePictureIsExplainedInTheProgramsLanguage) {
    QTemporaryDir dir;
    const std::string broken = dir.filePath("kaputt.png").toStdString();
    std::ofstream(broken) << "kein Bild";
    const std::string missing = dir.filePath("fehlt.png").toStdString();
    edittest::RecordedMessages messages;
    auto* button = Create<TOVBmpButton>(20, 20);
    const struct {
        const char* code;
        std::string file;
        const char* reason;
    } cases[] = {
        {"en", broken, "no readable picture"},
        {"en", missing, "file not found"},
        {"zh", dir.path().toStdString(), "不是普通文件"},
        {"de", missing, "Datei nicht gefunden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.file);
        TLanguage::SetLanguage(c.code);
        ClickImage(button);
        TEEEBildDatei* row = nullptr;
        for (TEEEintrag* r : TPropertyEditor::CurrentListing()->Rows())
            if (!row) row = dynamic_cast<TEEEBildDatei*>(r);
        ASSERT_NE(row, nullptr);
        messages.shown.clear();
        Enter(row->Edit(), QString::fromStdString(c.file));
        ASSERT_EQ(messages.shown.size(), 1u);
        const QStringList lines = QString::fromStdString(messages.shown[0]).split("\r\n");
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(cattest::UntranslatedGerman({lines[0]}, c.code).join("|").toStdString(), "");
        EXPECT_EQ(lines[1].toStdString(), c.file + " (" + c.reason + ")");
    }
}

// A table refused because a function of the formula language takes its name says which
// function and that a rename helps, in every language; its value page shows the whole reason,
// wrapped within the page's width, above the values.
TEST_F(PageLanguageTest, ARefusedTablesWholeReasonIsReadOnItsValuePage) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("kennlinie.txt").toStdString();
    std::ofstream(file) << "0 0\n10 100\n";
    auto* lut = Create<TOVLUT>(20, 20);
    lut->SetName("sin");
    lut->SetFileName(file);
    const struct {
        const char* code;
        const char* rename;
    } cases[] = {{"de", "umbenennen"}, {"en", "rename"}, {"zh", "重命名"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TLanguage::SetLanguage(c.code);
        ClickImage(lut);
        TEEESubLister* opener = nullptr;
        for (TEEEintrag* row : Page(TElementRecord::LUT)->Rows())
            if (!opener) opener = dynamic_cast<TEEESubLister*>(row);
        ASSERT_NE(opener, nullptr);
        Click(opener->Button());
        ASSERT_EQ(TPropertyEditor::CurrentSubListing(), opener->SubListing);
        auto* viewer = dynamic_cast<TEEEArrayViewer*>(opener->SubListing->Rows().at(0));
        ASSERT_NE(viewer, nullptr);
        const QLabel* caption = viewer->CaptionLabel();
        EXPECT_TRUE(caption->text().contains("\"sin\"")) << caption->text().toStdString();
        EXPECT_TRUE(caption->text().contains(QString::fromUtf8(c.rename))) << caption->text().toStdString();
        const QWidget* view = opener->SubListing->ScrollBox()->viewport();
        const QRect shown(caption->mapTo(view, QPoint(0, 0)), caption->size());
        EXPECT_TRUE(view->rect().contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height() << " in "
            << view->width() << "x" << view->height();
        EXPECT_TRUE(caption->wordWrap());
        EXPECT_GE(caption->height(), caption->heightForWidth(caption->width())) << "every line in sight";
        EXPECT_GT(viewer->Grid()->y(), caption->geometry().bottom()) << "the values below it";
        TPropertyEditor::BackClick();
    }
}

// The marks of a date chart speak the language ("13.45" in German, "13:45" in English): its edit
// image shows them in the language of the moment, after a switch and after a sheet change.
TEST_F(PageLanguageTest, EditImagesFollowALanguageSwitch) {
    TLanguage::SetLanguage("de");
    TOVTimeChart* chart = Create<TOVTimeChart>(20, 20);
    chart->resize(400, 240);
    chart->SetUseTimeDate(true);
    TOVElement::ElementChanged(chart);
    const QImage german = Look(chart);
    ASSERT_EQ(ImageLook(chart), german);

    TLanguage::SetLanguage("en");
    ASSERT_NE(Look(chart), german) << "the marks read otherwise";
    EXPECT_EQ(ImageLook(chart), Look(chart)) << "after the switch";
    SheetTabs->AddTab();
    SheetTabs->SelectTab(1);
    SheetTabs->SelectTab(0);
    EXPECT_EQ(ImageLook(chart), Look(chart)) << "after a sheet change";
}

// A recorder's fault on its face speaks the language, though the recorder tells edit mode of no
// change: its image, drawn before the switch and kept, shows the fault in the new language.
TEST_F(PageLanguageTest, AKeptPictureFollowsALanguageSwitchWithoutAChangeOfItsInstrument) {
    TLanguage::SetLanguage("de");
    QTemporaryDir dir;
    TOVFileRec* recorder = Create<TOVFileRec>(20, 20);
    recorder->resize(600, 40);
    TOVElement::ElementChanged(recorder);
    recorder->SetFile(dir.filePath("rec.txt").toStdString());
    recorder->SetWriteBuffered(false);
    PressModeTab(miRun);
    {
        // A full disk: the recorder's start line cannot be written.
        testsupport::FileSizeLimit full(10);
        Terminal->Connect();
        ASSERT_TRUE(Terminal->Connected());
        Terminal->Disconnect();
    }
    ASSERT_FALSE(recorder->Fault().IsEmpty());
    PressModeTab(miEdit);
    const QImage german = Look(recorder);
    ASSERT_EQ(ImageLook(recorder), german);

    TLanguage::SetLanguage("en");
    ASSERT_NE(Look(recorder), german) << "the fault reads otherwise";
    EXPECT_EQ(ImageLook(recorder), Look(recorder));
}

} // namespace
