#include "app/uInit.h"

#include "channels/uTerminal.h"
#include "channels/uVirtualTickCount64.h"
#include "expression/uBuiltinFunctions.h"
#include "expression/uCompileDriver.h"
#include "expression/uMemFunctions.h"
#include "expression/uOperators.h"
#include "instruments/uInstrumentRecords.h"
#include "instruments/uOVElementBasis.h"
#include "interfaces/uComPort.h"
#include "interfaces/uOVPorts.h"
#include "persistence/uChannelComments.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "persistence/uGlobalSettings.h"
#include "persistence/uProjectsettings.h"
#include "persistence/uSettingLoader.h"
#include "platform/uCloseSignals.h"
#include "platform/uFormatSettings.h"
#include "platform/uHTTPSend.h"
#include "workspace/uMain.h"
#include "workspace/uSheet.h"

#include <QApplication>
#include <QTimer>

namespace {

int secondInitRuns = 0;

void InitFormats() {
    TFormatSettings& formats = DefaultFormatSettings();
    formats.SetLongTimeFormat("hh:nn.ss");
    formats.ThousandSeparator = '\'';
    formats.SetShortDateFormat("DD.MM.YYYY");
}

} // namespace

void GlobalInit() {
    TFileHandling::SetCaption(false);
    VirtualTickCount();
    InitHTTPClient();

    InitFileLoader();
    TSheet::DefineSection();
    TChannelComments::DefineSection();
    CreateProjectSettings();
    TOVPort::RegisterPortRecords();
    TComPort::PortCreate();
    TOVElement::InitRefreshList();
    InitSettingLoader();
    CreateGlobalSettings();
    InitOperators();
    RegisterBuiltinFunctions();
    RegisterMemFunctions();
    InstallCompileDriver();
    TOVElement::LanguageChanged();
    RegisterInstrumentRecords();
    TOVElement::RegisterElementRecords();

    Terminal = new TTerminal();
    InitPorts();
    TFileHandling::Create();

    InitFormats();

    QTimer::singleShot(0, [] { TGlobal::SecondInit(); });
}

void TGlobal::SecondInit() {
    ++secondInitRuns;
    TSettingLoad::LoadSettings();
    GlobalSettings()->ApplyStartOptions();
}

int TGlobal::SecondInitRuns() {
    return secondInitRuns;
}

void ApplicationClose() {
    if (Terminal) Terminal->Disconnect();
    TSettingLoad::SaveSettings();
}

int RunOrvelan(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvelan");
    MainForm = new TMainForm();
    InstallCloseOnSignals([] { MainForm->close(); });
    GlobalInit();
    MainForm->show();
    const int result = app.exec();
    delete MainForm;
    MainForm = nullptr;
    TOVPort::FreeAllPorts();
    delete Terminal;
    Terminal = nullptr;
    return result;
}
