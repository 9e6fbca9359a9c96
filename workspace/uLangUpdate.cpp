/*
 * Switches the interface language at run time and spreads the new texts. SetLanguage runs the
 * property panel's keep hook and applies the catalogue for the code. It then records the code,
 * loads Qt's own translations and runs Refresh, before the restore hook. Refresh reaches the file
 * handling, the main window, its dialogs, the registered hooks, the sheets and the panels in a
 * fixed order. All state lives in one function-local TState: the current code, the hooks and the
 * catalogue source.
 */
#include "workspace/uLangUpdate.h"

#include "channels/uTerminal.h"
#include "instruments/uOVElementBasis.h"
#include "interfaces/uInterfaceSheet.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "persistence/uMessageSink.h"
#include "platform/uErrorText.h"
#include "platform/uFormTexts.h"
#include "platform/uLangText.h"
#include "platform/uPoCatalogue.h"
#include "platform/uResourceStrings.h"
#include "workspace/EmbeddedModalForm.h"
#include "workspace/uAbout.h"
#include "workspace/uChannelTable.h"
#include "workspace/uGlobalSettingsForm.h"
#include "workspace/uLangStrings.h"
#include "workspace/uMain.h"
#include "workspace/uQtTranslations.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetTabs.h"
#include "workspace/uTabBar.h"

#include <QFile>
#include <vector>

// The catalogues are compiled into the core library; its resources register on first use.
static void InitCatalogueResources() {
    // Q_INIT_RESOURCE may not be used inside a namespace, so the call sits in a function at global
    // scope.
    Q_INIT_RESOURCE(catalogues);
}

namespace {

const TResourceString scatalogerror{
    "ulangupdate.scatalogerror",
    "Der Sprachkatalog \"%1\" fehlt oder ist beschädigt; die Sprache bleibt unverändert."};

const TResourceString sDeutsch{"tmainform.menuitem_de.caption", "Deutsch"};
const TResourceString sEnglish{"tmainform.menuitem_en.caption", "English"};
const TResourceString sChinese{"tmainform.menuitem_zh.caption", "中文"};

// Prefix and two-letter code form the catalogue name, such as "Orvelan.en".
constexpr const char* CataloguePrefix = "Orvelan.";
// The language without a catalogue: nothing is translated.
constexpr const char* NoLanguage = "nn";

// The hooks run at each refresh; keepPanel and restorePanel bracket a switch; an empty source
// means the built-in catalogues.
struct TState {
    std::string code = NoLanguage;
    std::vector<TLanguage::THook> hooks;
    TLanguage::THook keepPanel;
    TLanguage::THook restorePanel;
    TLanguage::TCatalogueSource source;
};

TState& State() {
    // Built on first use, so it is ready for any caller, whenever it runs.
    static TState state;
    return state;
}

void ReCaptionModeTabs() {
    TTabBar* tabs = MainForm ? MainForm->TabBar : nullptr;
    if (!tabs) return;
    const TResourceString* captions[] = {&ulangstrings::stabrun, &ulangstrings::stabedit,
                                         &ulangstrings::stabcons, &ulangstrings::stabterm,
                                         &ulangstrings::stabinterf};
    // Stops at the shorter of the tab count and the five captions.
    for (int i = 0; i < tabs->Count() && i < int(std::size(captions)); ++i)
        tabs->SetCaption(i, RS(*captions[i]));
    // The layout is redone because the captions' widths change with the language.
    tabs->ApplyLayout();
    tabs->update();
}

void ReCaptionDialogs() {
    if (FormAbout && FormAbout->Item) {
        FormAbout->Item->OKCaption = RS(ulangstrings::sschliessen);
        FormAbout->Item->Title = RS(uabout::saboutorvelan);
    }
    if (FormGlobalSettings && FormGlobalSettings->Item) {
        FormGlobalSettings->Item->OKCaption = RS(ulangstrings::sok);
        FormGlobalSettings->Item->CancelCaption = RS(ulangstrings::sabbrechen);
        FormGlobalSettings->Item->Title = RS(ulangstrings::sglobaleeinst);
    }
}

// An untitled project that nobody has changed is the one "Neu" makes: its one sheet takes the
// new language's name, as at start, where the language comes after the first sheet.
void NameUntouchedProjectsSheet() {
    // Acts only with exactly one sheet, no project file and no change; afterwards the project is
    // marked unchanged, so the renaming does not count as an edit.
    if (!SheetTabs || SheetTabs->TabCount() != 1 || !TFileLoad::ProjectFile.empty() ||
        TFileLoad::ProjectChanged())
        return;
    SheetTabs->Reset();
    TFileLoad::MarkUnchanged();
}

// Everything that keeps texts of its own takes them anew, in this order.
void Refresh() {
    TFileHandling::LanguageChanged();
    TLanguage::MenueLangUpdate();
    NameUntouchedProjectsSheet();
    TOVElement::LanguageChanged();
    if (InterfaceSheet) InterfaceSheet->LangUpdate();
    if (ChannelTable) ChannelTable->LangUpdate();
    if (FormAbout) FormAbout->FillVersionTexts();
    // The connection status shows its state's text, not the form's.
    if (Terminal) Terminal->SetStatus(Terminal->Status());
    if (MainForm) MainForm->update();
    ShowLangToolTipsAnew();
    TSheet::LanguageUpdateAll();
    if (FormGlobalSettings) FormGlobalSettings->LangUpdate();
}

} // namespace

const std::array<TLanguageChoice, 3>& LanguageChoices() {
    static const std::array<TLanguageChoice, 3> choices = {
        TLanguageChoice{"de", sDeutsch}, TLanguageChoice{"en", sEnglish}, TLanguageChoice{"zh", sChinese}};
    return choices;
}

void TLanguage::SetLanguage(const std::string& code) {
    // Only the first two characters count: "en_US" asks for "en", and a shorter code is taken
    // whole.
    const std::string wanted = code.substr(0, 2);
    TState& state = State();
    // The restore hook runs on both the failure and the success path, so the panel does not stay
    // in its kept state.
    if (state.keepPanel) state.keepPanel();
    if (wanted != NoLanguage) {
        std::string error;
        // On failure the code, the strings and Qt's translations stay as they were.
        if (!TranslateFromResource(CataloguePrefix + wanted, error)) {
            MessageSink().ShowMessage(
                RS(scatalogerror).arg(QString::fromStdString(CataloguePrefix + wanted)).toStdString());
            if (state.restorePanel) state.restorePanel();
            return;
        }
        // The system's words, as a failed file or socket gives them, in the same language.
        SetSystemTextLanguage(wanted);
    }
    state.code = wanted;
    // Runs for "nn" as well, where no catalogue was loaded.
    LoadQtTranslations(wanted);
    Refresh();
    if (state.restorePanel) state.restorePanel();
}

void TLanguage::AddHook(THook hook) {
    if (hook) State().hooks.push_back(std::move(hook));
}

void TLanguage::MenueLangUpdate() {
    if (MainForm) MainForm->LangUpdate();
    ReCaptionModeTabs();
    if (SheetTabs) SheetTabs->LangUpdate();
    ReCaptionDialogs();
    // A hook may add another; that one runs from the next switch on.
    const std::vector<THook> hooks = State().hooks;
    for (const THook& hook : hooks)
        hook();
}

bool TLanguage::TranslateFromResource(const std::string& name, std::string& error) {
    std::string text;
    const TCatalogueSource& source = State().source;
    // A set source replaces the built-in catalogues entirely.
    if (!(source ? source(name, text) : BuiltinCatalogue(name, text))) {
        error = "no catalogue " + name;
        return false;
    }
    TPoCatalogue catalogue;
    if (!ParsePoCatalogue(text, catalogue, error)) return false;
    // Strings and forms are touched only after the catalogue parses.
    TranslateResourceStrings(catalogue.Texts());
    TranslateForms();
    return true;
}

const std::string& TLanguage::Code() {
    return State().code;
}

void TLanguage::SetCode(const std::string& code) {
    // Sets the code without loading a catalogue or refreshing.
    State().code = code.substr(0, 2);
}

void TLanguage::SetPropertyPanelHooks(THook keep, THook restore) {
    State().keepPanel = std::move(keep);
    State().restorePanel = std::move(restore);
}

void TLanguage::SetCatalogueSource(TCatalogueSource source) {
    State().source = std::move(source);
}

bool TLanguage::BuiltinCatalogue(const std::string& name, std::string& text) {
    // Registers the compiled-in resources once, on the first read.
    static const bool initialised = (InitCatalogueResources(), true);
    (void)initialised;
    QFile file(QStringLiteral(":/PO/") + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) return false;
    // At most one byte past MaxPoCatalogueSize is read, so an oversized file is not read whole yet
    // still arrives longer than the limit.
    const QByteArray data = file.read(qint64(MaxPoCatalogueSize) + 1);
    text.assign(data.constData(), std::size_t(data.size()));
    return true;
}
