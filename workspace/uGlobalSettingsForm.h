#pragma once

#include "platform/uResourceStrings.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class TEmbeddedModalFormItem;

namespace uglobalsettingsform {

extern const TResourceString sgssystem;
extern const TResourceString sgspunkt;
extern const TResourceString sgskomma;
extern const TResourceString ssgbearb;
extern const TResourceString ssgausf;

} // namespace uglobalsettingsform

// The global settings dialog: the decimal separator, the two start options and the language. It
// edits the global settings only when the user confirms with OK.
class TFormGlobalSettings : public QWidget {
public:
    explicit TFormGlobalSettings(QWidget* owner);
    ~TFormGlobalSettings() override;

    // The fields take the global settings.
    void LoadFromSettings();
    // The global settings take the fields; the decimal mark changes at once.
    void ApplyToSettings();
    // Both lists anew in the current language; the selections come back at the next opening.
    void LangUpdate();

    QLabel* Label1;
    QComboBox* ComboBoxDecSep;
    QLabel* Label2;
    QCheckBox* CheckBoxLoadLastProject;
    QLabel* Label3;
    QComboBox* ComboBoxModeOnStart;
    QLabel* Label4;
    // The language of the user interface, saved as the user's choice.
    QComboBox* ComboBoxLanguage;
    // Its embedded dialog: OK and Cancel, with a title bar.
    std::unique_ptr<TEmbeddedModalFormItem> Item;

private:
    int shownLanguage = 0;
};

// The settings form, made at start-up.
extern TFormGlobalSettings* FormGlobalSettings;
