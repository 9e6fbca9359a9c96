/*
 * Builds the settings form's labels and lists at fixed positions and moves values between them and
 * the global settings. LoadFromSettings fills the fields before the dialog shows. ApplyToSettings
 * writes them back, and LangUpdate refills the three lists in the current language. Only a
 * language entry that differs from the one LoadFromSettings showed starts a language switch.
 */
#include "workspace/uGlobalSettingsForm.h"

#include "persistence/uGlobalSettings.h"
#include "platform/uFormTexts.h"
#include "workspace/EmbeddedModalForm.h"
#include "workspace/uLangUpdate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

// The constructor sets it; the destructor clears it only while it still points at that form.
TFormGlobalSettings* FormGlobalSettings = nullptr;

namespace uglobalsettingsform {

const TResourceString sgssystem{"uglobalsettingsform.sgssystem", "System"};
const TResourceString sgspunkt{"uglobalsettingsform.sgspunkt", "Punkt"};
const TResourceString sgskomma{"uglobalsettingsform.sgskomma", "Komma"};
const TResourceString ssgbearb{"uglobalsettingsform.ssgbearb", "Bearbeiten"};
const TResourceString ssgausf{"uglobalsettingsform.ssgausf", "Ausführen"};

} // namespace uglobalsettingsform

namespace {

// Form width at design time; labels stand at x 24 and the controls at x 256, each row 40 pixels
// below the last.
constexpr int DesignWidth = 442;
// One row more than the three of the settings: the language.
constexpr int DesignHeight = 185;
constexpr int ListWidth = 160;
// The entry of the mode list that starts the program in run mode.
constexpr int RunModeEntry = 1;

const TResourceString sLabel1{"tformglobalsettings.label1.caption", "Dezimaltrenner"};
const TResourceString sLabel2{"tformglobalsettings.label2.caption", "Beim Programmstart"};
const TResourceString sLabel3{"tformglobalsettings.label3.caption", "Modus nach Programmstart"};
const TResourceString sLoadLast{"tformglobalsettings.checkboxloadlastproject.caption",
                                "Letztes Projekt laden"};
const TResourceString sLabel4{"tformglobalsettings.label4.caption", "Sprache"};

// Places a label and binds its text; each new text also resizes the label, so a longer translation
// is not cut off.
QLabel* NewLabel(QWidget* parent, const char* name, const TResourceString& text, int x, int y) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->move(x, y);
    BindText(label, text, [label](const QString& s) {
        label->setText(s);
        label->adjustSize();
    });
    return label;
}

QComboBox* NewList(QWidget* parent, const char* name, int x, int y) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->move(x, y);
    list->resize(ListWidth, list->sizeHint().height());
    return list;
}

} // namespace

TFormGlobalSettings::TFormGlobalSettings(QWidget* owner) : QWidget(owner) {
    setObjectName("FormGlobalSettings");
    resize(DesignWidth, DesignHeight);
    Label1 = NewLabel(this, "Label1", sLabel1, 24, 22);
    ComboBoxDecSep = NewList(this, "ComboBoxDecSep", 256, 16);
    Label2 = NewLabel(this, "Label2", sLabel2, 24, 62);
    CheckBoxLoadLastProject = new QCheckBox(this);
    CheckBoxLoadLastProject->setObjectName("CheckBoxLoadLastProject");
    CheckBoxLoadLastProject->move(256, 62);
    BindText(CheckBoxLoadLastProject, sLoadLast, [box = CheckBoxLoadLastProject](const QString& s) {
        box->setText(s);
        box->adjustSize();
    });
    Label3 = NewLabel(this, "Label3", sLabel3, 24, 102);
    ComboBoxModeOnStart = NewList(this, "ComboBoxModeOnStart", 256, 96);
    Label4 = NewLabel(this, "Label4", sLabel4, 24, 142);
    ComboBoxLanguage = NewList(this, "ComboBoxLanguage", 256, 136);
    LangUpdate();
    FormGlobalSettings = this;
}

TFormGlobalSettings::~TFormGlobalSettings() {
    if (FormGlobalSettings == this) FormGlobalSettings = nullptr;
}

void TFormGlobalSettings::LoadFromSettings() {
    const TGlobalSettings& settings = *GlobalSettings();
    // The list index is passed as the decimal mode and read back the same way in ApplyToSettings,
    // so the entry order in LangUpdate must follow the mode numbers.
    ComboBoxDecSep->setCurrentIndex(settings.GetDecimalMode());
    ComboBoxModeOnStart->setCurrentIndex(settings.StartInRunMode ? RunModeEntry : 0);
    CheckBoxLoadLastProject->setChecked(settings.AutoLoadProject);
    // The language in force, German while none is chosen.
    shownLanguage = 0;
    const std::array<TLanguageChoice, 3>& languages = LanguageChoices();
    for (std::size_t i = 0; i < languages.size(); ++i)
        if (TLanguage::Code() == languages[i].Code) shownLanguage = int(i);
    ComboBoxLanguage->setCurrentIndex(shownLanguage);
}

void TFormGlobalSettings::ApplyToSettings() {
    TGlobalSettings& settings = *GlobalSettings();
    // These three fields are read before the language switch below, whose refresh clears and
    // refills the lists through LangUpdate.
    settings.SetDecimalMode(ComboBoxDecSep->currentIndex());
    // Any index but RunModeEntry, even the -1 of an empty list, means edit mode.
    settings.StartInRunMode = ComboBoxModeOnStart->currentIndex() == RunModeEntry;
    settings.AutoLoadProject = CheckBoxLoadLastProject->isChecked();
    // Only a language the user picked switches, so that confirming other settings keeps a
    // language given on the command line for this run.
    const int picked = ComboBoxLanguage->currentIndex();
    if (picked == shownLanguage || picked < 0) return;
    const std::string code = LanguageChoices()[std::size_t(picked)].Code;
    TLanguage::SetLanguage(code);
    // The choice is saved only when the switch took effect; with a missing or damaged catalogue
    // the code stays as it was. Example: shown 0 ("de") and picked 1 give "en", which is saved
    // only if Code() is then "en".
    if (TLanguage::Code() == code) settings.LanguageCode = code;
}

void TFormGlobalSettings::LangUpdate() {
    using namespace uglobalsettingsform;
    // Entries go in index order: decimal modes 0 to 2, edit then run mode, and the languages in
    // LanguageChoices order, which the load and apply methods rely on.
    ComboBoxDecSep->clear();
    ComboBoxDecSep->addItems({RS(sgssystem), RS(sgspunkt), RS(sgskomma)});
    ComboBoxModeOnStart->clear();
    ComboBoxModeOnStart->addItems({RS(ssgbearb), RS(ssgausf)});
    ComboBoxLanguage->clear();
    for (const TLanguageChoice& language : LanguageChoices())
        ComboBoxLanguage->addItem(RS(language.Name));
}
