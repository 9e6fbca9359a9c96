#include "instruments/uOVFileRec.h"
#include "instruments/uOVInOut.h"
#include "instruments/uOVNumericDisp.h"
#include "instruments/uOVPicture.h"
#include "instruments/uPaintedLabel.h"
#include "interfaces/uComPort.h"
#include "interfaces/uFramePortSettingsCOMPort.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uSettingsFrame.h"
#include "interfaces/uURLPort.h"
#include "persistence/uFileChooser.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "persistence/uGlobalSettings.h"
#include "persistence/uSettingLoader.h"
#include "platform/uPictureStore.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Locales.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/Prerequisite.h"
#include "tests/workspace/CatalogueTexts.h"
#include "tests/workspace/MainWindowFixture.h"
#include "tests/workspace/MessageCatcher.h"
#include "workspace/EmbeddedModalForm.h"
#include "workspace/uAbout.h"
#include "workspace/uChannelTable.h"
#include "workspace/uCmdArgs.h"
#include "workspace/uGlobalSettingsForm.h"
#include "workspace/uLangStrings.h"
#include "workspace/uLangUpdate.h"
#include "workspace/uWebvisuWarning.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimer>

#include <fstream>
#include <map>

namespace {

using mwtest::MainWindowTest;

// Every text the user can see in the main window, its menus and its dialogs, by control.
using TTexts = std::map<std::pair<const QObject*, int>, QString>;

TTexts VisibleTexts() {
    TTexts texts;
    const auto add = [&texts](const QObject* o, int what, const QString& text) {
        if (!text.isEmpty()) texts[{o, what}] = text;
    };
    const TEmbeddedModalFormManager* manager = EmbeddedModalFormManager;
    for (const QWidget* w : MainForm->findChildren<QWidget*>()) {
        // The message boxes show what they are given, and a message has no second button.
        if (w == manager->TitleLabel || w == manager->MessageMemo || w == manager->CancelButton) continue;
        add(w, 0, w->toolTip());
        add(w, 1, w->windowTitle());
        if (const auto* label = qobject_cast<const QLabel*>(w)) add(w, 2, label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(w)) add(w, 2, button->text());
        if (const auto* button = qobject_cast<const TRibbonButton*>(w)) add(w, 2, button->Caption());
        if (const auto* tab = qobject_cast<const TTabElement*>(w)) add(w, 2, tab->Caption());
        if (const auto* edit = qobject_cast<const QLineEdit*>(w)) add(w, 2, edit->text());
        if (const auto* memo = qobject_cast<const QPlainTextEdit*>(w)) add(w, 2, memo->toPlainText());
        if (const auto* menu = qobject_cast<const QMenu*>(w)) add(w, 2, menu->title());
        if (const auto* list = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < list->count(); ++i)
                add(w, 10 + i, list->itemText(i));
    }
    for (const QAction* a : MainForm->findChildren<QAction*>())
        add(a, 2, a->text());
    for (const TEmbeddedModalFormItem* item : {FormGlobalSettings->Item.get(), FormAbout->Item.get()}) {
        add(item->Form(), 3, item->Title);
        add(item->Form(), 4, item->OKCaption);
        add(item->Form(), 5, item->CancelCaption);
    }
    return texts;
}

// The first text that differs, or nothing.
std::string Difference(const TTexts& expected, const TTexts& actual) {
    for (const auto& [control, text] : expected) {
        const auto it = actual.find(control);
        if (it == actual.end())
            return control.first->objectName().toStdString() + " lost its text \"" + text.toStdString() +
                   "\"";
        if (it->second != text)
            return control.first->objectName().toStdString() + ": \"" + text.toStdString() + "\" became \"" +
                   it->second.toStdString() + "\"";
    }
    if (expected.size() != actual.size())
        return std::to_string(expected.size()) + " texts, now " + std::to_string(actual.size());
    return {};
}

std::vector<QRect> RibbonGeometry() {
    std::vector<QRect> places;
    for (const QWidget* w : MainForm->MenueBar->findChildren<QWidget*>())
        places.push_back(w->geometry());
    return places;
}

QStringList ModeTabCaptions() {
    QStringList captions;
    for (int i = 0; i < MainForm->TabBar->Count(); ++i)
        captions << MainForm->TabBar->Tab(i)->Caption();
    return captions;
}

QString SettingsFileText() {
    QFile file(QString::fromStdString(TSettingLoad::FileName()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The direction marks of the channel table's rows.
QStringList ChannelMarks() {
    QStringList marks;
    for (const TChannelSet* row : ChannelTable->Rows())
        marks << row->MarkLabel->text();
    return marks;
}

// The texts of every settings page of the interface page: captions, boxes, list items and what
// each fixed list shows. A fixed list of the page on show with nothing chosen counts as empty.
QStringList SettingsPageTexts(int& emptyLists) {
    QStringList texts;
    emptyLists = 0;
    for (const TSettingsFrame* page : InterfaceSheet->SettingsFrameList) {
        for (const QWidget* w : page->findChildren<QWidget*>()) {
            if (const auto* label = qobject_cast<const QLabel*>(w)) texts << label->text();
            if (const auto* button = qobject_cast<const QAbstractButton*>(w)) texts << button->text();
            if (const auto* list = qobject_cast<const QComboBox*>(w)) {
                for (int i = 0; i < list->count(); ++i)
                    texts << list->itemText(i);
                if (!list->isEditable() && list->isVisible() && list->currentText().isEmpty()) ++emptyLists;
                texts << list->currentText();
            }
        }
    }
    texts.removeAll(QString());
    return texts;
}

// Each test starts and ends in German with no language chosen.
class LanguageTest : public MainWindowTest {
protected:
    void TearDown() override {
        TLanguage::SetCatalogueSource(nullptr);
        TLanguage::SetLanguage("de");
        TLanguage::SetCode("nn");
        GlobalSettings()->LanguageCode = "nn";
        // The about box starts with "OK"; every switch makes it "Schließen".
        FormAbout->Item->OKCaption = RS(ulangstrings::sok);
        MainWindowTest::TearDown();
    }

    // A serial port whose device is missing: connecting fails, and its tile turns red with the
    // reason.
    static TPortBox* FailedSerialTile(const std::string& device) {
        PressModeTab(miInterface);
        Click(MainForm->BitBtnCom);
        static_cast<TComPort*>(PortList[PortList.Count() - 1])->PortName = device;
        Terminal->Connect();
        EXPECT_FALSE(Terminal->Connected());
        return PortBoxList.back();
    }
};

TEST_F(LanguageTest, CommandLineEnglishShowsTheModeTabsAndStatusInEnglish) {
    TCmdArgs::Proceed({"-lang=en"});
    EXPECT_EQ(TLanguage::Code(), "en");
    EXPECT_EQ(ModeTabCaptions(), QStringList({"Run", "Edit", "Console", "Terminal", "Interface"}));
    EXPECT_EQ(MainForm->StatusLabel->text(), "Disconnected");
    EXPECT_EQ(MainForm->ButtonConnect->Caption(), "Connect");
    EXPECT_EQ(MainForm->ButtonValReset->Caption(), "Clear values");
    // The status shows the state's text, also once it changes.
    Terminal->Connect();
    ASSERT_TRUE(Terminal->Connected());
    EXPECT_EQ(MainForm->StatusLabel->text(), "Connected");
    TLanguage::SetLanguage("zh");
    EXPECT_EQ(MainForm->StatusLabel->text(), QString::fromUtf8("连上的"));
    EXPECT_EQ(MainForm->TabBar->Tab(miRun)->Caption(), QString::fromUtf8("运行"));
}

TEST_F(LanguageTest, EnglishThenGermanRestoresEveryGermanTextAndTheRibbonsLayout) {
    EXPECT_EQ(FormAbout->Item->OKCaption, "OK");
    // Every switch, German too, gives the about box its "Schließen".
    TLanguage::SetLanguage("de");
    EXPECT_EQ(FormAbout->Item->OKCaption, QString::fromUtf8("Schließen"));
    const TTexts german = VisibleTexts();
    const std::vector<QRect> germanRibbon = RibbonGeometry();

    TLanguage::SetLanguage("en");
    const TTexts english = VisibleTexts();
    ASSERT_EQ(english.size(), german.size());
    int changed = 0;
    for (const auto& [control, text] : german)
        changed += english.at(control) != text;
    EXPECT_GT(changed, 100);
    // No German text is left that English translates; the dialog bar's buttons show the caption of
    // the item last shown, here the message box's fixed "OK".
    QStringList shown;
    for (const auto& [control, text] : english)
        if (control.first != EmbeddedModalFormManager->OKButton) shown << text;
    EXPECT_EQ(cattest::UntranslatedGerman(shown, "en").join(" | ").toStdString(), "");
    // The menus, a dialog and its embedded buttons speak English.
    EXPECT_EQ(MainForm->MenuItem_Settings->text(), "Settings");
    EXPECT_EQ(MainForm->MenuItem_Lang->title(), "Language");
    EXPECT_EQ(MainForm->IconButtonOeffnen->toolTip(), "Open");
    EXPECT_EQ(FormGlobalSettings->Label1->text(), "Decimal separator");
    EXPECT_EQ(FormGlobalSettings->ComboBoxDecSep->itemText(1), "Point");
    EXPECT_EQ(FormGlobalSettings->Item->Title, "Global settings");
    EXPECT_EQ(DlgWebvisuWarning->windowTitle(), "Network security");
    EXPECT_EQ(FormAbout->MemoVersion->toPlainText().left(9), "Version: ");
    // The languages keep their own names.
    EXPECT_EQ(MainForm->MenuItem_zh->text(), QString::fromUtf8("中文"));
    // What the user typed stays.
    EXPECT_EQ(MainForm->EditSimulateRecv->text(), "#1F10;");

    TLanguage::SetLanguage("de");
    EXPECT_EQ(Difference(german, VisibleTexts()), "");
    EXPECT_EQ(RibbonGeometry(), germanRibbon);
}

TEST_F(LanguageTest, NoLanguageChangesNothing) {
    // Past the first switch, which gives the about box its "Schließen".
    TLanguage::SetLanguage("de");
    const TTexts german = VisibleTexts();
    TLanguage::SetLanguage("nn");
    EXPECT_EQ(Difference(german, VisibleTexts()), "");
    TLanguage::SetLanguage("en");
    const TTexts english = VisibleTexts();
    TLanguage::SetLanguage("nn");
    EXPECT_EQ(Difference(english, VisibleTexts()), "");
    EXPECT_EQ(TLanguage::Code(), "nn");
}

TEST_F(LanguageTest, SheetsKeepTheirCaptionsAndNewOnesTakeTheNewLanguagesName) {
    SheetTabs->AddTab();
    TLanguage::SetLanguage("en");
    SheetTabs->AddTab();
    TLanguage::SetLanguage("zh");
    SheetTabs->AddTab();
    EXPECT_EQ(SheetTabs->GetTabCaption(0), "Blatt 1");
    EXPECT_EQ(SheetTabs->GetTabCaption(1), "Blatt 2");
    EXPECT_EQ(SheetTabs->GetTabCaption(2), "Sheet 3");
    EXPECT_EQ(SheetTabs->GetTabCaption(3), QString::fromUtf8("页面 4").toStdString());
}

// An untitled project nobody has changed is what "Neu" makes: its one sheet takes the language,
// chosen by the settings file, the command line or the menu, and the project stays unchanged. A
// project with a change keeps its sheet's name.
TEST_F(LanguageTest, AnUntouchedUntitledProjectsSheetTakesTheLanguage) {
    const auto untouched = [] {
        TFileHandling::New();
        EXPECT_EQ(SheetTabs->GetTabCaption(0), "Blatt 1");
    };
    untouched();
    std::ofstream(TSettingLoad::FileName(), std::ios::binary) << "OVGLOBALGENERAL\r\nlanguage \"en\"\r\n";
    TSettingLoad::LoadSettings();
    QFile::remove(QString::fromStdString(TSettingLoad::FileName()));
    ASSERT_EQ(TLanguage::Code(), "en");
    EXPECT_EQ(SheetTabs->GetTabCaption(0), "Sheet 1");
    EXPECT_FALSE(TFileLoad::ProjectChanged());
    TLanguage::SetLanguage("de");

    untouched();
    TCmdArgs::Proceed({"-lang=zh"});
    EXPECT_EQ(SheetTabs->GetTabCaption(0), "页面 1");
    EXPECT_FALSE(TFileLoad::ProjectChanged());
    MainForm->MenuItem_en->trigger();
    EXPECT_EQ(SheetTabs->GetTabCaption(0), "Sheet 1");

    TOVNumericDisp::ElemCreate();
    ASSERT_TRUE(TFileLoad::ProjectChanged());
    TLanguage::SetLanguage("de");
    EXPECT_EQ(SheetTabs->GetTabCaption(0), "Sheet 1");
    TFileHandling::New();
    EXPECT_EQ(SheetTabs->GetTabCaption(0), "Blatt 1");
}

// The settings file keeps the user's own choice; a language given on the command line holds for
// that run only.
TEST_F(LanguageTest, TheSettingsFileHoldsTheDialogsChoiceNotTheCommandLines) {
    FormGlobalSettings->LoadFromSettings();
    EXPECT_EQ(FormGlobalSettings->ComboBoxLanguage->currentText(), "Deutsch");
    FormGlobalSettings->ComboBoxLanguage->setCurrentIndex(2);
    FormGlobalSettings->ApplyToSettings();
    EXPECT_EQ(TLanguage::Code(), "zh");

    TCmdArgs::Proceed({"-lang=en"});
    EXPECT_EQ(TLanguage::Code(), "en");
    // Confirming the dialog for another setting keeps the run's language.
    FormGlobalSettings->LoadFromSettings();
    EXPECT_EQ(FormGlobalSettings->ComboBoxLanguage->currentText(), "English");
    FormGlobalSettings->ApplyToSettings();
    EXPECT_EQ(TLanguage::Code(), "en");

    ApplicationClose();
    EXPECT_TRUE(SettingsFileText().contains("language \"zh\"")) << SettingsFileText().toStdString();

    // The next start reads the choice back.
    TLanguage::SetLanguage("de");
    TSettingLoad::LoadSettings();
    EXPECT_EQ(TLanguage::Code(), "zh");
    EXPECT_EQ(MainForm->ButtonConnect->Caption(), QString::fromUtf8("连接"));
}

TEST_F(LanguageTest, TheExtrasMenuSwitchesAndSavesTheChoiceAtOnce) {
    MainForm->MenuItem_en->trigger();
    EXPECT_EQ(TLanguage::Code(), "en");
    EXPECT_EQ(MainForm->ButtonDisconnect->Caption(), "Disconnect");
    EXPECT_TRUE(SettingsFileText().contains("language \"en\"")) << SettingsFileText().toStdString();
    MainForm->MenuItem_de->trigger();
    EXPECT_EQ(MainForm->ButtonDisconnect->Caption(), "Trennen");
    EXPECT_TRUE(SettingsFileText().contains("language \"de\""));
}

// A catalogue that is missing or does not parse leaves the language in force, with one message.
TEST_F(LanguageTest, AMissingOrDamagedCatalogueKeepsTheLanguageAndSaysSoOnce) {
    TLanguage::SetLanguage("en");
    const TTexts english = VisibleTexts();
    TLanguage::SetCatalogueSource([](const std::string& name, std::string& text) {
        if (name != "Orvelan.zh") return TLanguage::BuiltinCatalogue(name, text);
        text = "msgid \"\"\nmsgstr \"\"\n\n#: ulangstrings.stabrun\nmsgid \"Ausführen\nmsgstr \"运行\"\n";
        return true;
    });
    for (const char* code : {"zh", "fr"}) {
        MessageCatcher messages;
        TLanguage::SetLanguage(code);
        EXPECT_EQ(TLanguage::Code(), "en") << code;
        EXPECT_EQ(Difference(english, VisibleTexts()), "") << code;
        ASSERT_TRUE(testsupport::WaitFor([&] { return !messages.texts.empty(); })) << code;
        testsupport::WaitFor([] { return false; }, 30);
        ASSERT_EQ(messages.texts.size(), 1u) << code;
        EXPECT_TRUE(messages.texts[0].contains(QString("Orvelan.") + code))
            << messages.texts[0].toStdString();
    }
}

// Groups of the ribbon grow with their captions and never overlap; a caption is cut only by a
// button whose width is fixed.
TEST_F(LanguageTest, RibbonCaptionsFitInEveryLanguage) {
    for (const char* code : {"de", "en", "zh"}) {
        TLanguage::SetLanguage(code);
        for (int page = 0; page < MainForm->MenueBar->count(); ++page) {
            QWidget* p = MainForm->MenueBar->widget(page);
            int right = -1;
            for (QWidget* group : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!group->objectName().endsWith("Group")) continue;
                EXPECT_GT(group->x(), right) << code << " " << group->objectName().toStdString();
                right = group->geometry().right();
                for (const QLabel* label : group->findChildren<QLabel*>())
                    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                        << code << " " << label->objectName().toStdString();
                for (const TRibbonButton* button : group->findChildren<TRibbonButton*>()) {
                    if (button->Caption().isEmpty() || !button->AlignHorz()) continue;
                    EXPECT_LE(button->TextLeft() + button->fontMetrics().horizontalAdvance(button->Caption()),
                              button->width())
                        << code << " " << button->objectName().toStdString();
                }
            }
        }
    }
}

// A switch while the channel table is shown, or while the serial page shows a port: no text of
// the table or of any settings page is left empty or in the old language.
TEST_F(LanguageTest, TheChannelTableAndTheSettingsPagesTakeTheNewLanguageWhileShown) {
    const auto forward = [](const char* in, const char* out) {
        TOVInOut* element = TOVInOut::ElemCreate();
        element->SetInSource(in);
        element->SetOutSource(out);
    };
    forward("#5", "#5");
    forward("#2", "#9");
    Click(MainForm->ButtonKanalliste);
    ASSERT_TRUE(MainForm->PanelChannelArea->isVisible());
    const QStringList german = ChannelMarks();
    ASSERT_EQ(german, QStringList({"ein", "ein/aus", "aus"}));
    TLanguage::SetLanguage("en");
    EXPECT_EQ(ChannelMarks(), QStringList({"in", "in/out", "out"}));
    EXPECT_EQ(ChannelTable->Titel()->LblTitel->text(), "Used Channels");
    TLanguage::SetLanguage("de");
    EXPECT_EQ(ChannelMarks(), german);
    ChannelTable->Hide();
    TSheet::DeleteElements(CurrentSheet);

    PressModeTab(miInterface);
    Click(MainForm->BitBtnCom);
    auto* com = static_cast<TComPort*>(PortList[0]);
    com->Parity = 'O';
    Click(PortBoxList[0]);
    ASSERT_TRUE(InterfaceSheet->NotebookPorts->isVisible());
    auto* page = static_cast<TframePortSettingsCOMPort*>(PortBoxList[0]->SettingsFrame);
    int empty = 0;
    const QStringList germanPages = SettingsPageTexts(empty);
    EXPECT_EQ(empty, 0);
    for (const char* code : {"en", "zh"}) {
        SCOPED_TRACE(code);
        TLanguage::SetLanguage(code);
        EXPECT_EQ(cattest::UntranslatedGerman(SettingsPageTexts(empty), code).join(" | ").toStdString(), "");
        EXPECT_EQ(empty, 0) << "a list of the page on show lost its choice";
        EXPECT_EQ(page->ComboBoxParity->currentIndex(), 2);
    }
    TLanguage::SetLanguage("en");
    EXPECT_EQ(page->ComboBoxParity->currentText(), "Odd");
    TLanguage::SetLanguage("de");
    EXPECT_EQ(SettingsPageTexts(empty), germanPages);
    EXPECT_EQ(com->Parity, 'O') << "refilling the list stores nothing";
}

// Texts kept to be shown later, built from the catalogue with a file name or a reason in them,
// are shown anew in each language: a picture's tool tip, a recorder's fault on its face, a red
// tile's reason, the web visualisation's marker.
TEST_F(LanguageTest, KeptTextsWithNamesAndReasonsTakeTheNewLanguage) {
    QTemporaryDir dir;
    const std::string huge = dir.filePath("huge.png").toStdString();
    QImage pixels(2000, 2000, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    ASSERT_TRUE(pixels.save(QString::fromStdString(huge)));
    TOVPicture* picture = TOVPicture::ElemCreate();
    {
        // Held elsewhere: the rest of the budget but one megabyte.
        TPictureStore::TReservation held;
        ASSERT_TRUE(held.Take(TPictureStore::Room() - (1 << 20)));
        TFileLoad::CurrentItemIndex = 1;
        picture->SetPicFile(huge);
    }

    // A full disk: the recorder's start line cannot be written.
    const std::string record = dir.filePath("rec.txt").toStdString();
    TOVFileRec* recorder = TOVFileRec::ElemCreate();
    recorder->SetFile(record);
    recorder->SetWriteBuffered(false);
    {
        testsupport::FileSizeLimit full(10);
        Terminal->Connect();
        ASSERT_TRUE(Terminal->Connected());
        Terminal->Disconnect();
    }
    ASSERT_FALSE(recorder->Fault().IsEmpty());

    const std::string device = dir.filePath("ttyOrvelan").toStdString();
    TPortBox* tile = FailedSerialTile(device);
    // The marker of a web visualisation being served.
    MainForm->ShowWebVisuServing("127.0.0.1:8080");

    const auto expectShown = [&](const QString& tip, const QString& fault, const QString& reason) {
        EXPECT_EQ(picture->toolTip(), tip);
        EXPECT_EQ(QString::fromStdString(recorder->FileLabel().Caption()), fault);
        EXPECT_EQ(recorder->toolTip(), fault);
        EXPECT_EQ(tile->SummaryLabel->text(), reason);
        EXPECT_TRUE(tile->toolTip().endsWith("\n" + reason)) << tile->toolTip().toStdString();
    };
    const QString file = QString::fromStdString(huge);
    const QString path = QString::fromStdString(record);
    const QString port = QString::fromStdString(device);
    TLanguage::SetLanguage("en");
    // English is the system's own language: every word is known here.
    expectShown(file + ": over the memory budget for pictures",
                "Recording stopped: the file cannot be written (File too large): " + path,
                "Opening " + port + ": No such file or directory");
    EXPECT_EQ(MainForm->LabelWebVisu->toolTip(), "The web visualisation can be reached at 127.0.0.1:8080.");
    // The system's words in the other languages are the system's business; the program's are
    // checked, with the names kept.
    TLanguage::SetLanguage("zh");
    EXPECT_EQ(picture->toolTip(), file + QString::fromUtf8(": 超出图片内存预算"));
    EXPECT_EQ(MainForm->LabelWebVisu->toolTip(), QString::fromUtf8("可通过 127.0.0.1:8080 访问网页可视化。"));
    EXPECT_TRUE(recorder->toolTip().startsWith(QString::fromUtf8("记录已停止：无法写入文件 (")))
        << recorder->toolTip().toStdString();
    EXPECT_TRUE(recorder->toolTip().endsWith("): " + path));
    EXPECT_TRUE(tile->SummaryLabel->text().startsWith(QString::fromUtf8("打开 ") + port + ": "));
    TLanguage::SetLanguage("de");
    EXPECT_EQ(picture->toolTip(), file + QString::fromUtf8(": übersteigt den Speicherrahmen für Bilder"));
    EXPECT_TRUE(recorder->toolTip().startsWith("Datei kann nicht geschrieben werden, Aufzeichnung beendet ("))
        << recorder->toolTip().toStdString();
    EXPECT_TRUE(tile->SummaryLabel->text().startsWith(QString::fromUtf8("Öffnen von ") + port + ": "));
    MainForm->ShowWebVisuServing({});
    TSheet::DeleteElements(CurrentSheet);
}

// The system's reasons come in the program's language where the system has them (the project's
// scripts generate the German and Chinese locales), and follow a later switch.
TEST_F(LanguageTest, TheSystemsReasonsSpeakTheProgramsLanguage) {
    for (const char* name : {"de_DE.UTF-8", "zh_CN.UTF-8"})
        if (!testsupport::HasLocale(name))
            PREREQUISITE_MISSING() << "no locale " << name
                                   << " on this system (scripts/install-deps.sh makes it)";
    QTemporaryDir dir;
    const QString device = dir.filePath("ttyOrvelan");
    TLanguage::SetLanguage("de");
    TPortBox* tile = FailedSerialTile(device.toStdString());
    EXPECT_EQ(tile->SummaryLabel->text(),
              QString::fromUtf8("Öffnen von ") + device + ": Datei oder Verzeichnis nicht gefunden");
    TLanguage::SetLanguage("zh");
    EXPECT_EQ(tile->SummaryLabel->text(),
              QString::fromUtf8("打开 ") + device + QString::fromUtf8(": 没有那个文件或目录"));
    TLanguage::SetLanguage("en");
    EXPECT_EQ(tile->SummaryLabel->text(), "Opening " + device + ": No such file or directory");
}

// The HTTP polling port's reasons are the program's words in each language, with the system's
// reason behind a refused connection, as the TCP ports show it.
TEST_F(LanguageTest, TheHTTPPortsReasonTakesTheNewLanguage) {
    for (const char* name : {"de_DE.UTF-8", "zh_CN.UTF-8"})
        if (!testsupport::HasLocale(name))
            PREREQUISITE_MISSING() << "no locale " << name
                                   << " on this system (scripts/install-deps.sh makes it)";
    PressModeTab(miInterface);
    Click(MainForm->BitBtnURL);
    auto* port = static_cast<TURLPort*>(PortList[PortList.Count() - 1]);
    port->url = "http://127.0.0.1:" + std::to_string(loopback::FreePort()) + "/";
    Terminal->Connect();
    ASSERT_FALSE(Terminal->Connected());
    TPortBox* tile = PortBoxList.back();
    for (const auto& [code, reason] :
         {std::pair{"de", "Keine Antwort: Verbindungsaufbau abgelehnt"},
          std::pair{"en", "No answer: Connection refused"}, std::pair{"zh", "无应答: 拒绝连接"},
          std::pair{"de", "Keine Antwort: Verbindungsaufbau abgelehnt"}}) {
        TLanguage::SetLanguage(code);
        EXPECT_EQ(tile->SummaryLabel->text().toStdString(), reason) << code;
    }
}

// The open and save dialogs offer project files under the language's name for them.
TEST_F(LanguageTest, TheProjectDialogsFilterTakesTheLanguage) {
    QTemporaryDir dir;
    TFileChooser dialogs;
    for (const auto& [code, filter] :
         {std::pair{"en", "Orvelan project (*.visu)"}, std::pair{"zh", "Orvelan 项目 (*.visu)"},
          std::pair{"de", "Orvelan Projekt (*.visu)"}}) {
        TLanguage::SetLanguage(code);
        for (const bool save : {false, true}) {
            SCOPED_TRACE(std::string(code) + (save ? " save" : " open"));
            QStringList offered;
            QTimer cancel;
            cancel.setInterval(20);
            QObject::connect(&cancel, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible()) return;
                cancel.stop();
                offered = dialog->nameFilters();
                dialog->reject();
            });
            cancel.start();
            const std::string chosen = save ? dialogs.ChooseSave("t", dir.path().toStdString())
                                            : dialogs.ChooseOpen("t", dir.path().toStdString());
            EXPECT_EQ(chosen, "");
            EXPECT_EQ(offered, QStringList{QString::fromUtf8(filter)});
        }
    }
}

} // namespace
