/*
 * Sets up the main window's embedded dialogs: one manager for modal forms shown inside the window,
 * a message sink that routes the project commands' messages and questions to it, the About and
 * global settings forms as its items with their menu commands, the load/save progress dialog, and
 * the warning CreateWebvisuWarning builds.
 */
#include "workspace/uEmbeddedDialogs.h"

#include "persistence/uMessageSink.h"
#include "workspace/EmbeddedModalForm.h"
#include "workspace/uAbout.h"
#include "workspace/uGlobalSettingsForm.h"
#include "workspace/uLangStrings.h"
#include "workspace/uLoadSaveProgressForm.h"
#include "workspace/uMain.h"
#include "workspace/uWebvisuWarning.h"

#include <QAction>

namespace {

constexpr TColor BarColor = 0xE9E4E0;

const TResourceString sja{"uembeddeddialogs.sja", "Ja"};
const TResourceString snein{"uembeddeddialogs.snein", "Nein"};

// A message does not stand over a progress dialog that only holds its full bar.
void EndProgressHold() {
    // Before the progress dialog exists FormLoadSave is null and nothing happens.
    if (FormLoadSave) FormLoadSave->EndHold();
}

// The project commands' messages and questions, titled like the window.
class TEmbeddedMessageSink : public TMessageSink {
public:
    void ShowMessage(const std::string& text) override {
        EndProgressHold();
        // Without a manager, messages and questions fall back on the base sink.
        if (EmbeddedModalFormManager)
            EmbeddedModalFormManager->ShowMessageBox(MainForm->windowTitle(), QString::fromStdString(text));
        else
            TMessageSink::ShowMessage(text);
    }
    bool Confirm(const std::string& question) override {
        EndProgressHold();
        if (!EmbeddedModalFormManager) return TMessageSink::Confirm(question);
        // The answer to a two-button question with the localized captions sja and snein.
        return EmbeddedModalFormManager->ShowQuestionBox(
            MainForm->windowTitle(), QString::fromStdString(question), RS(sja), RS(snein));
    }
};

TEmbeddedMessageSink messageSink;

void CreateAbout() {
    auto* form = new TFormAbout(MainForm);
    form->Item = TEmbeddedModalFormItem::Create(EmbeddedModalFormManager, form);
    form->Item->ShowTitleBar = true;
    form->Item->OKCaption = RS(ulangstrings::sok);
    form->Item->Title = RS(uabout::saboutorvelan);
}

void CreateSettings() {
    auto* form = new TFormGlobalSettings(MainForm);
    form->Item = TEmbeddedModalFormItem::Create(EmbeddedModalFormManager, form);
    form->Item->ShowCancel = true;
    form->Item->ShowTitleBar = true;
    form->Item->OKCaption = QStringLiteral("OK");
    form->Item->CancelCaption = RS(ulangstrings::sabbrechen);
    form->Item->Title = RS(ulangstrings::sglobaleeinst);
}

} // namespace

void CreateEmbeddedDialogs() {
    // The manager comes first: the sink uses it and both forms' items are created with it.
    EmbeddedModalFormManager = new TEmbeddedModalFormManager(MainForm);
    EmbeddedModalFormManager->SetBarColor(BarColor);
    InstallMessageSink(&messageSink);
    CreateAbout();
    CreateSettings();
    QObject::connect(MainForm->MenuItem_Settings, &QAction::triggered, MainForm,
                     &TMainForm::MenuItem_SettingsClick);
    QObject::connect(MainForm->MenuItem_About, &QAction::triggered, MainForm,
                     &TMainForm::MenuItem_AboutClick);
    // The menu commands are enabled only after their forms exist and their slots are connected.
    MainForm->MenuItem_Settings->setEnabled(true);
    MainForm->MenuItem_About->setEnabled(true);
    TFormLoadSave::CreateDialog();
    CreateWebvisuWarning();
}
