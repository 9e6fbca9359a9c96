#include "platform/uResourceStrings.h"
#include "workspace/uMain.h"
#include "workspace/uMainIcons.h"

#include <QMenu>

// The drop-down menus of the instrument buttons and of the Extras button. The instruments and the
// language, settings and about commands come with their own modules; until then their items are
// present and disabled.

namespace {

struct TMenuItemDef {
    const char* Name;
    TResourceString Caption;
    TMainIcon Icon;
};

QAction* AddItem(QMenu* menu, const char* name, const QString& caption, const QImage& icon) {
    QAction* item = menu->addAction(QIcon(QPixmap::fromImage(icon)), caption);
    item->setObjectName(name);
    item->setEnabled(false);
    return item;
}

QMenu* NewMenu(QWidget* owner, const char* name, std::initializer_list<TMenuItemDef> items) {
    auto* menu = new QMenu(owner);
    menu->setObjectName(name);
    for (const TMenuItemDef& def : items)
        AddItem(menu, def.Name, RS(def.Caption), MainIcon(def.Icon, 16));
    return menu;
}

} // namespace

void TMainForm::CreateMenus() {
    using I = TMainIcon;
    Popup_AnalogDigital = NewMenu(
        this, "Popup_AnalogDigital",
        {{"MenuItem_OVNumeric",
          {"tmainform.menuitem_ovnumeric.caption", "Numerische Anzeige"},
          I::NumericDisplay},
         {"MenuItem_OVNumericOut",
          {"tmainform.menuitem_ovnumericout.caption", "Numerische Ausgabe"},
          I::NumericOutput},
         {"MenuItem_OVAnalog",
          {"tmainform.menuitem_ovanalog.caption", "Analoganzeige/-schieber"},
          I::AnalogGauge},
         {"MenuItem_OVBarGraph", {"tmainform.menuitem_ovbargraph.caption", "Balkenanzeige"}, I::BarGraph}});
    Popup_Diagramme = NewMenu(
        this, "Popup_Diagramme",
        {{"MenuItem_OVTimeChart", {"tmainform.menuitem_ovtimechart.caption", "Zeitdiagramm"}, I::TimeChart},
         {"MenuItem_OVXYChart", {"tmainform.menuitem_ovxychart.caption", "XY-Diagramm"}, I::XYChart}});
    Popup_Textinstrum =
        NewMenu(this, "Popup_Textinstrum",
                {{"MenuItem_OVRemoteLabel",
                  {"tmainform.menuitem_ovremotelabel.caption", "Fernanzeige"},
                  I::RemoteLabel},
                 {"MenuItem_OVStringSend",
                  {"tmainform.menuitem_ovstringsend.caption", "Zeichenausgabe"},
                  I::TextSender},
                 {"MenuItem_OVConsole", {"tmainform.menuitem_ovconsole.caption", "Konsole"}, I::Console}});
    Popup_Schaltinstrum = NewMenu(
        this, "Popup_Schaltinstrum",
        {{"MenuItem_OVButton", {"tmainform.menuitem_ovbutton.caption", "Taster"}, I::PushButton},
         {"MenuItem_OVSwitch", {"tmainform.menuitem_ovswitch.caption", "Schaltleiste"}, I::SwitchBar}});
    Popup_Optische =
        NewMenu(this, "Popup_Optische",
                {{"MenuItem_OVLED", {"tmainform.menuitem_ovled.caption", "LED-Anzeige"}, I::Led},
                 {"MenuItem_OVBlinkLED", {"tmainform.menuitem_ovblinkled.caption", "Blink-LED"}, I::BlinkLed},
                 {"MenuItem_OVMultiLED", {"tmainform.menuitem_ovmultiled.caption", "LED-Leiste"}, I::LedRow},
                 {"MenuItem_OVPicture", {"tmainform.menuitem_ovpicture.caption", "Bildanzeige"}, I::Picture},
                 {"MenuItem_OVBeep", {"tmainform.menuitem_ovbeep.caption", "Tongeber"}, I::Beeper}});
    Popup_Erweitert = NewMenu(
        this, "Popup_Erweitert",
        {{"MenuItem_OVInOut", {"tmainform.menuitem_ovinout.caption", "E/A-Kanal"}, I::InOut},
         {"MenuItem_OVFileRec", {"tmainform.menuitem_ovfilerec.caption", "Dateirekorder"}, I::FileRecorder},
         {"MenuItem_OVClock", {"tmainform.menuitem_ovclock.caption", "Getaktete Ausgabe"}, I::ClockedOutput},
         {"MenuItem_OVLUT", {"tmainform.menuitem_ovlut.caption", "Lookup-Tabelle"}, I::LookupTable},
         {"MenuItem_OVTRAYICON",
          {"tmainform.menuitem_ovtrayicon.caption", "Taskleistensymbol"},
          I::TrayIcon}});
    Popup_BmpInstr = NewMenu(
        this, "Popup_BmpInstr",
        {{"MenuItem_OVBmpButton", {"tmainform.menuitem_ovbmpbutton.caption", "Taster"}, I::BitmapButton},
         {"MenuItem_OVBmpSwitch", {"tmainform.menuitem_ovbmpswitch.caption", "Schalter"}, I::BitmapSwitch},
         {"MenuItem_OVBmpSlider",
          {"tmainform.menuitem_ovbmpslider.caption", "Schieberegler"},
          I::BitmapSlider}});

    static const TResourceString sLang{"tmainform.menuitem_lang.caption", "Sprache"};
    static const TResourceString sSettings{"tmainform.menuitem_settings.caption", "Einstellungen"};
    static const TResourceString sAbout{"tmainform.menuitem_about.caption", "Über Orvelan"};
    Popup_Extras = new QMenu(this);
    Popup_Extras->setObjectName("Popup_Extras");
    MenuItem_Lang = Popup_Extras->addMenu(RS(sLang));
    MenuItem_Lang->setObjectName("MenuItem_Lang");
    // Each language keeps its own name in every language.
    MenuItem_de = AddItem(MenuItem_Lang, "MenuItem_de", "Deutsch", {});
    MenuItem_en = AddItem(MenuItem_Lang, "MenuItem_en", "English", {});
    MenuItem_zh = AddItem(MenuItem_Lang, "MenuItem_zh", QString::fromUtf8("中文"), {});
    MenuItem_Settings =
        AddItem(Popup_Extras, "MenuItem_Settings", RS(sSettings), MainIcon(TMainIcon::Settings, 16));
    MenuItem_About = AddItem(Popup_Extras, "MenuItem_About", RS(sAbout), MainIcon(TMainIcon::About, 16));
}
