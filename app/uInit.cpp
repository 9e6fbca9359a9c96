/*
 * Starts the program and ends it. RunOrvelan creates the Qt application and the main window, turns
 * a close signal into a window close, and calls GlobalInit before the window is shown. GlobalInit
 * builds the run sheet, the sheets, the mode tabs and the panels, registers ports, functions,
 * records and hooks in a fixed order, sets language and formats, and queues SecondInit for the
 * loop's first pass. When the loop returns, the main window, the ports and the terminal are freed
 * in that order.
 */
#include "app/uInit.h"

#include "channels/uTerminal.h"
#include "channels/uVirtualTickCount64.h"
#include "editing/uEditingInit.h"
#include "expression/uBuiltinFunctions.h"
#include "expression/uCompileDriver.h"
#include "expression/uDynaFunctionManager.h"
#include "expression/uMemFunctions.h"
#include "expression/uOperators.h"
#include "instruments/uInstrumentRecords.h"
#include "instruments/uOVElementBasis.h"
#include "interfaces/uComPort.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uOVPorts.h"
#include "persistence/uChannelComments.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "persistence/uGlobalSettings.h"
#include "persistence/uProjectHooks.h"
#include "persistence/uProjectsettings.h"
#include "persistence/uSettingLoader.h"
#include "platform/uCloseSignals.h"
#include "platform/uErrorText.h"
#include "platform/uFormatSettings.h"
#include "platform/uProgramClose.h"
#include "webvisu/uLCLGUIServer.h"
#include "workspace/uAbout.h"
#include "workspace/uChannelTable.h"
#include "workspace/uCmdArgs.h"
#include "workspace/uConsoleSheet.h"
#include "workspace/uEmbeddedDialogs.h"
#include "workspace/uLangStrings.h"
#include "workspace/uLangUpdate.h"
#include "workspace/uMain.h"
#include "workspace/uQtTranslations.h"
#include "workspace/uRunSheet.h"
#include "workspace/uSheet.h"
#include "workspace/uSheetFunction.h"
#include "workspace/uSheetLink.h"
#include "workspace/uSheetSelect.h"
#include "workspace/uTabBar.h"
#include "workspace/uTermSheet.h"
#include "workspace/uViewModeHooks.h"
#include "workspace/uWindowModes.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

namespace {

// Raised on each SecondInit call; SecondInitRuns reads it.
int secondInitRuns = 0;

// One tab per caption in CreateModeTabs; both the captions array and the caption loop are sized by
// it.
constexpr int ModeTabCount = 5;
constexpr int ModeTabWidth = 100;
constexpr TColor ModeStripColor = 0xC0C0C0;
constexpr TColor ModeTabColor = 0xFCF5EF;

// Must run before InitEditMode and CreateSheets, which both take RunSheet; its font follows the
// main window's font family and pixel size.
void CreateRunSheet() {
    RunSheet = new TRunSheet(MainForm);
    QFont font = RunSheet->font();
    font.setFamily(MainForm->font().family());
    font.setPixelSize(MainForm->font().pixelSize());
    RunSheet->setFont(font);
    MainForm->SetView(TView::RunSheet, RunSheet);
    // Aligned to the whole client panel already now, so that the sheets placed on it next
    // follow it from the right size.
    RunSheet->setGeometry(MainForm->Panel1->rect());
    RunSheet->show();
}

void CreateSheets() {
    InstallSheetLink();
    TSheet::CreateStartSheet(RunSheet);
    CreateSheetTabs(RunSheet);
}

// The current sheet's edit images drawn anew, and the keyboard on the sheet.
void FocusCurrentSheet() {
    // Without a current sheet there is nothing to focus; the image hook may be unset too.
    if (!CurrentSheet) return;
    if (TSheet::EditHooks.RefreshImages) TSheet::EditHooks.RefreshImages(*CurrentSheet);
    CurrentSheet->setFocus();
}

void CreateModeTabs() {
    auto* tabs = new TTabBar(MainForm->Menue, ModeTabCount);
    tabs->setObjectName("ModeTabs");
    // The strip starts 120 pixels in and leaves 135 pixels free on the right: with a central
    // widget 1280 wide it is 1025 wide, enough for five tabs of 100.
    tabs->setGeometry(120, 0, MainForm->centralWidget()->width() - 255, 30);
    const TResourceString* captions[ModeTabCount] = {&ulangstrings::stabrun, &ulangstrings::stabedit,
                                                     &ulangstrings::stabcons, &ulangstrings::stabterm,
                                                     &ulangstrings::stabinterf};
    for (int i = 0; i < ModeTabCount; ++i) {
        tabs->SetCaption(i, RS(*captions[i]));
        tabs->SetTabWidth(i, ModeTabWidth);
    }
    tabs->SetColor(ModeStripColor);
    tabs->SetTabColor(ModeTabColor);
    tabs->ApplyLayout();
    // Each tab change becomes a mode change by the selected tab's index.
    QObject::connect(tabs, &TTabBar::OnChange, tabs,
                     [](TTabBar* sender) { TSheetSelect::ModeChange(sender->Selected()); });
    tabs->show();
    MainForm->TabBar = tabs;
    MainForm->FitMinimumSize();
}

void CreateInterfacePage() {
    MainForm->SetView(TView::Interface, CreateInterfaceSheet(*MainForm, MainForm->Panel1));
}

void InitFormats() {
    TFormatSettings& formats = DefaultFormatSettings();
    formats.SetLongTimeFormat("hh:nn.ss");
    // Thousands are grouped with an apostrophe, as in 1'234'567.
    formats.ThousandSeparator = '\'';
    formats.SetShortDateFormat("DD.MM.YYYY");
}

// What loading a project asks of the run sheet and the main window.
void LinkProjectHooks() {
    // The lambdas read RunSheet and MainForm only when called, so both must exist by the time a
    // project loads.
    ProjectHooks.BeginFormUpdate = [] { RunSheet->BeginUpdate(); };
    ProjectHooks.EndFormUpdate = [] { RunSheet->EndUpdate(); };
    ProjectHooks.ShowCompileStateChanged = [](bool on) { MainForm->CheckBoxCompileState->setChecked(on); };
    ProjectHooks.SetLanguage = [](const std::string& code) { TLanguage::SetLanguage(code); };
}

} // namespace

void GlobalInit() {
    TFileHandling::SetCaption(false);
    VirtualTickCount();
    CreateRunSheet();
    InitEditMode(RunSheet);
    CreateSheets();
    CreateCopyPaste();
    // The tab bar is stored in MainForm->TabBar here, which the SelectTab call further down relies
    // on.
    CreateModeTabs();
    InitPropertyPanel(*MainForm);
    new TChannelTable(MainForm->PanelChannelArea, MainForm->ScrollBox1);
    CreateInterfacePage();
    TTerminalSheet::Create(*MainForm);
    TConsoleSheet::Create(*MainForm);
    InstallViewModeHooks();

    CreateEmbeddedDialogs();
    InitFileLoader();
    TSheet::DefineSection();
    TChannelComments::DefineSection();
    CreateProjectSettings();
    TOVPort::RegisterPortRecords();
    CreateGUIServer();
    TComPort::PortCreate();
    TOVElement::InitRefreshList();
    InitSettingLoader();
    CreateGlobalSettings();
    InitOperators();
    RegisterBuiltinFunctions();
    InstallSheetFunction();
    RegisterMemFunctions();
    CreateDynaFunctionList();
    InstallCompileDriver();
    TOVElement::LanguageChanged();
    RegisterInstrumentRecords();
    TOVElement::RegisterElementRecords();

    WindowModesInit();
    Terminal = new TTerminal();
    InitPorts();
    TFileHandling::Create();
    LinkProjectHooks();

    // The language code is set before Qt's translations are loaded for it.
    TLanguage::SetCode("nn");
    LoadQtTranslations(TLanguage::Code());
    InitFormats();

    // The program starts on the edit tab, and the project is marked unchanged only after all of
    // the setup.
    MainForm->TabBar->SelectTab(miEdit);
    FocusCurrentSheet();
    TFileLoad::MarkUnchanged();

    // A zero timeout runs SecondInit on the message loop's first pass, after RunOrvelan has shown
    // the window.
    QTimer::singleShot(0, [] { TGlobal::SecondInit(); });
}

void TGlobal::SecondInit() {
    ++secondInitRuns;
    FocusCurrentSheet();
    FormAbout->FillVersionTexts();
    TSettingLoad::LoadSettings();
    GlobalSettings()->ApplyStartOptions();
    TCmdArgs::Proceed();
    // In the language the command line chose.
    if (const int problem = TSettingLoad::WriteProblem(); problem != 0) TSettingLoad::ReportNotSaved(problem);
    // The stacking on screen follows the sheet's element list; the edit panel stays on top.
    if (CurrentSheet) {
        // Raised in list order, so the last element in the list ends up on top; the edit images
        // are then drawn anew.
        for (TOVElement* element : CurrentSheet->Elements().Items)
            element->raise();
        if (TSheet::EditHooks.RefreshImages) TSheet::EditHooks.RefreshImages(*CurrentSheet);
    }
}

int TGlobal::SecondInitRuns() {
    return secondInitRuns;
}

void ApplicationClose() {
    // The terminal is disconnected before saving; a failed save is reported with its error code.
    if (Terminal) Terminal->Disconnect();
    if (!TSettingLoad::SaveSettings()) TSettingLoad::ReportNotSaved(TSettingLoad::SaveError());
}

int RunOrvelan(int argc, char** argv) {
    // Comes before QApplication, and QApplication comes before the main window, which is a widget.
    IgnoreLanguageEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvelan");
    MainForm = new TMainForm();
    // A close by signal goes ahead without asking anything.
    InstallCloseOnSignals([] {
        BeginProgramClose();
        MainForm->close();
    });
    GlobalInit();
    MainForm->show();
    const int result = app.exec();
    // After the loop ends, the main window is freed first, then the ports, then the terminal; the
    // globals are set to null so that checks such as ApplicationClose's find them gone.
    delete MainForm;
    MainForm = nullptr;
    TOVPort::FreeAllPorts();
    delete Terminal;
    Terminal = nullptr;
    return result;
}
