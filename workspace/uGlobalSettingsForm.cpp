#include "workspace/uGlobalSettingsForm.h"

#include "persistence/uGlobalSettings.h"
#include "workspace/EmbeddedModalForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

TFormGlobalSettings* FormGlobalSettings = nullptr;

namespace uglobalsettingsform {

const TResourceString sgssystem{"uglobalsettingsform.sgssystem", "System"};
const TResourceString sgspunkt{"uglobalsettingsform.sgspunkt", "Punkt"};
const TResourceString sgskomma{"uglobalsettingsform.sgskomma", "Komma"};
const TResourceString ssgbearb{"uglobalsettingsform.ssgbearb", "Bearbeiten"};
const TResourceString ssgausf{"uglobalsettingsform.ssgausf", "Ausführen"};

} // namespace uglobalsettingsform

namespace {

constexpr int DesignWidth = 442;
constexpr int DesignHeight = 145;
constexpr int ListWidth = 160;
// The entry of the mode list that starts the program in run mode.
constexpr int RunModeEntry = 1;

const TResourceString sLabel1{"tformglobalsettings.label1.caption", "Dezimaltrenner"};
const TResourceString sLabel2{"tformglobalsettings.label2.caption", "Beim Programmstart"};
const TResourceString sLabel3{"tformglobalsettings.label3.caption", "Modus nach Programmstart"};
const TResourceString sLoadLast{"tformglobalsettings.checkboxloadlastproject.caption",
                                "Letztes Projekt laden"};

QLabel* NewLabel(QWidget* parent, const char* name, const TResourceString& text, int x, int y) {
    auto* label = new QLabel(RS(text), parent);
    label->setObjectName(name);
    label->move(x, y);
    label->adjustSize();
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
    CheckBoxLoadLastProject = new QCheckBox(RS(sLoadLast), this);
    CheckBoxLoadLastProject->setObjectName("CheckBoxLoadLastProject");
    CheckBoxLoadLastProject->move(256, 62);
    CheckBoxLoadLastProject->adjustSize();
    Label3 = NewLabel(this, "Label3", sLabel3, 24, 102);
    ComboBoxModeOnStart = NewList(this, "ComboBoxModeOnStart", 256, 96);
    LangUpdate();
    FormGlobalSettings = this;
}

TFormGlobalSettings::~TFormGlobalSettings() {
    if (FormGlobalSettings == this) FormGlobalSettings = nullptr;
}

void TFormGlobalSettings::LoadFromSettings() {
    const TGlobalSettings& settings = *GlobalSettings();
    ComboBoxDecSep->setCurrentIndex(settings.GetDecimalMode());
    ComboBoxModeOnStart->setCurrentIndex(settings.StartInRunMode ? RunModeEntry : 0);
    CheckBoxLoadLastProject->setChecked(settings.AutoLoadProject);
}

void TFormGlobalSettings::ApplyToSettings() {
    TGlobalSettings& settings = *GlobalSettings();
    settings.SetDecimalMode(ComboBoxDecSep->currentIndex());
    settings.StartInRunMode = ComboBoxModeOnStart->currentIndex() == RunModeEntry;
    settings.AutoLoadProject = CheckBoxLoadLastProject->isChecked();
}

void TFormGlobalSettings::LangUpdate() {
    using namespace uglobalsettingsform;
    ComboBoxDecSep->clear();
    ComboBoxDecSep->addItems({RS(sgssystem), RS(sgspunkt), RS(sgskomma)});
    ComboBoxModeOnStart->clear();
    ComboBoxModeOnStart->addItems({RS(ssgbearb), RS(ssgausf)});
}
