/*
 * Builds the drop-down menus that the ribbon's instrument buttons and the Extras button open. Each
 * instrument menu is given as rows of object name, translatable caption and icon, and NewMenu
 * turns each row into a QAction. Every action starts disabled, with a 16-pixel icon and a caption
 * bound to its resource string. Other code finds these actions by their object names, so the names
 * here must match the ones it searches. The language submenu takes its captions from
 * LanguageChoices.
 */
#include "platform/uFormTexts.h"
#include "platform/uResourceStrings.h"
#include "workspace/uLangUpdate.h"
#include "workspace/uMain.h"
#include "workspace/uMainIcons.h"

#include <QMenu>

// The drop-down menus of the instrument buttons and of the Extras button. The instruments and the
// settings and about commands come with their own modules; until then their items are present
// and disabled.

namespace {

// One menu entry. Caption is a reference, so each row points at one of the file-scope strings
// below rather than holding a copy.
struct TMenuItemDef {
    const char* Name;
    const TResourceString& Caption;
    TMainIcon Icon;
};

const TResourceString sNumeric{"tmainform.menuitem_ovnumeric.caption", "Numerische Anzeige"};
const TResourceString sNumericOut{"tmainform.menuitem_ovnumericout.caption", "Numerische Ausgabe"};
const TResourceString sAnalog{"tmainform.menuitem_ovanalog.caption", "Analoganzeige/-schieber"};
const TResourceString sBarGraph{"tmainform.menuitem_ovbargraph.caption", "Balkenanzeige"};
const TResourceString sTimeChart{"tmainform.menuitem_ovtimechart.caption", "Zeitdiagramm"};
const TResourceString sXYChart{"tmainform.menuitem_ovxychart.caption", "XY-Diagramm"};
const TResourceString sRemoteLabel{"tmainform.menuitem_ovremotelabel.caption", "Fernanzeige"};
const TResourceString sStringSend{"tmainform.menuitem_ovstringsend.caption", "Zeichenausgabe"};
const TResourceString sConsole{"tmainform.menuitem_ovconsole.caption", "Konsole"};
const TResourceString sButton{"tmainform.menuitem_ovbutton.caption", "Taster"};
const TResourceString sSwitch{"tmainform.menuitem_ovswitch.caption", "Schaltleiste"};
const TResourceString sLed{"tmainform.menuitem_ovled.caption", "LED-Anzeige"};
const TResourceString sBlinkLed{"tmainform.menuitem_ovblinkled.caption", "Blink-LED"};
const TResourceString sMultiLed{"tmainform.menuitem_ovmultiled.caption", "LED-Leiste"};
const TResourceString sPicture{"tmainform.menuitem_ovpicture.caption", "Bildanzeige"};
const TResourceString sBeep{"tmainform.menuitem_ovbeep.caption", "Tongeber"};
const TResourceString sInOut{"tmainform.menuitem_ovinout.caption", "E/A-Kanal"};
const TResourceString sFileRec{"tmainform.menuitem_ovfilerec.caption", "Dateirekorder"};
const TResourceString sClock{"tmainform.menuitem_ovclock.caption", "Getaktete Ausgabe"};
const TResourceString sLut{"tmainform.menuitem_ovlut.caption", "Lookup-Tabelle"};
const TResourceString sTrayIcon{"tmainform.menuitem_ovtrayicon.caption", "Taskleistensymbol"};
// This string has its own key even though its default text is the same as the plain push button's,
// so the two can be translated apart.
const TResourceString sBmpButton{"tmainform.menuitem_ovbmpbutton.caption", "Taster"};
const TResourceString sBmpSwitch{"tmainform.menuitem_ovbmpswitch.caption", "Schalter"};
const TResourceString sBmpSlider{"tmainform.menuitem_ovbmpslider.caption", "Schieberegler"};
const TResourceString sLang{"tmainform.menuitem_lang.caption", "Sprache"};
const TResourceString sSettings{"tmainform.menuitem_settings.caption", "Einstellungen"};
const TResourceString sAbout{"tmainform.menuitem_about.caption", "Über Orvelan"};

// Creates the action with empty text and lets BindCaption supply it. Every item starts disabled,
// so an item that no other code enables stays greyed. An empty image, as the language items pass,
// yields a null icon and an item with no picture.
QAction* AddItem(QMenu* menu, const char* name, const TResourceString& caption, const QImage& icon) {
    QAction* item = menu->addAction(QIcon(QPixmap::fromImage(icon)), QString());
    item->setObjectName(name);
    item->setEnabled(false);
    BindCaption(item, caption);
    return item;
}

// The menu is a child of owner, so it is deleted with the form, and a findChild on the form
// reaches its actions. Items keep the order of the list.
QMenu* NewMenu(QWidget* owner, const char* name, std::initializer_list<TMenuItemDef> items) {
    auto* menu = new QMenu(owner);
    menu->setObjectName(name);
    for (const TMenuItemDef& def : items)
        AddItem(menu, def.Name, def.Caption, MainIcon(def.Icon, 16));
    return menu;
}

} // namespace

// Each item's object name here is the key that other code uses to look the action up. A misspelt
// name leaves that item disabled with no error.
void TMainForm::CreateMenus() {
    using I = TMainIcon;
    Popup_AnalogDigital = NewMenu(this, "Popup_AnalogDigital",
                                  {{"MenuItem_OVNumeric", sNumeric, I::NumericDisplay},
                                   {"MenuItem_OVNumericOut", sNumericOut, I::NumericOutput},
                                   {"MenuItem_OVAnalog", sAnalog, I::AnalogGauge},
                                   {"MenuItem_OVBarGraph", sBarGraph, I::BarGraph}});
    Popup_Diagramme = NewMenu(
        this, "Popup_Diagramme",
        {{"MenuItem_OVTimeChart", sTimeChart, I::TimeChart}, {"MenuItem_OVXYChart", sXYChart, I::XYChart}});
    Popup_Textinstrum = NewMenu(this, "Popup_Textinstrum",
                                {{"MenuItem_OVRemoteLabel", sRemoteLabel, I::RemoteLabel},
                                 {"MenuItem_OVStringSend", sStringSend, I::TextSender},
                                 {"MenuItem_OVConsole", sConsole, I::Console}});
    Popup_Schaltinstrum = NewMenu(
        this, "Popup_Schaltinstrum",
        {{"MenuItem_OVButton", sButton, I::PushButton}, {"MenuItem_OVSwitch", sSwitch, I::SwitchBar}});
    Popup_Optische = NewMenu(this, "Popup_Optische",
                             {{"MenuItem_OVLED", sLed, I::Led},
                              {"MenuItem_OVBlinkLED", sBlinkLed, I::BlinkLed},
                              {"MenuItem_OVMultiLED", sMultiLed, I::LedRow},
                              {"MenuItem_OVPicture", sPicture, I::Picture},
                              {"MenuItem_OVBeep", sBeep, I::Beeper}});
    Popup_Erweitert = NewMenu(this, "Popup_Erweitert",
                              {{"MenuItem_OVInOut", sInOut, I::InOut},
                               {"MenuItem_OVFileRec", sFileRec, I::FileRecorder},
                               {"MenuItem_OVClock", sClock, I::ClockedOutput},
                               {"MenuItem_OVLUT", sLut, I::LookupTable},
                               {"MenuItem_OVTRAYICON", sTrayIcon, I::TrayIcon}});
    Popup_BmpInstr = NewMenu(this, "Popup_BmpInstr",
                             {{"MenuItem_OVBmpButton", sBmpButton, I::BitmapButton},
                              {"MenuItem_OVBmpSwitch", sBmpSwitch, I::BitmapSwitch},
                              {"MenuItem_OVBmpSlider", sBmpSlider, I::BitmapSlider}});

    Popup_Extras = new QMenu(this);
    Popup_Extras->setObjectName("Popup_Extras");
    // addMenu returns the new submenu, owned by Popup_Extras, which the language items are then
    // added to.
    MenuItem_Lang = Popup_Extras->addMenu(QString());
    MenuItem_Lang->setObjectName("MenuItem_Lang");
    BindTitle(MenuItem_Lang, sLang);
    // The choices are taken by position: entries 0, 1 and 2 feed MenuItem_de, MenuItem_en and
    // MenuItem_zh in that order, so that order must not change.
    const std::array<TLanguageChoice, 3>& languages = LanguageChoices();
    MenuItem_de = AddItem(MenuItem_Lang, "MenuItem_de", languages[0].Name, {});
    MenuItem_en = AddItem(MenuItem_Lang, "MenuItem_en", languages[1].Name, {});
    MenuItem_zh = AddItem(MenuItem_Lang, "MenuItem_zh", languages[2].Name, {});
    MenuItem_Settings =
        AddItem(Popup_Extras, "MenuItem_Settings", sSettings, MainIcon(TMainIcon::Settings, 16));
    MenuItem_About = AddItem(Popup_Extras, "MenuItem_About", sAbout, MainIcon(TMainIcon::About, 16));
}
