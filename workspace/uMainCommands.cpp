/*
 * Connects the buttons of the ribbon, the quick-access row and the window-mode bars, and the menu
 * actions, to the main form's command methods, and implements those commands. Most commands hand
 * off at once to the project commands, the channel store's Terminal, the instrument elements or an
 * interface's PortCreate. The value reset shares Terminal->ValuesLock with the receive threads.
 * Commands that add interfaces do nothing while the Terminal is connected. ConnectCommands needs
 * every widget it names to exist, so the constructor calls it after CreateRibbon,
 * CreateWindowModeBars and CreateMenus.
 */
#include "channels/uNotifyFlags.h"
#include "channels/uTerminal.h"
#include "expression/uMemFunctions.h"
#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "instruments/uSendAnim.h"
#include "interfaces/uComPort.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uTCPConnectionPort.h"
#include "interfaces/uTCPServerPort.h"
#include "interfaces/uUDPPort.h"
#include "interfaces/uURLPort.h"
#include "interfaces/uWebVisuPort.h"
#include "workspace/uChannelTable.h"
#include "workspace/uIconButton.h"
#include "workspace/uLangStrings.h"
#include "workspace/uMain.h"
#include "workspace/uMessageBox.h"
#include "workspace/uProjectCommands.h"
#include "workspace/uRibbonButton.h"
#include "workspace/uShape.h"
#include "workspace/uSheetSelect.h"
#include "workspace/uTabBar.h"
#include "workspace/uWebvisuWarning.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <mutex>
#include <string>
#include <utility>

// The commands of the ribbon and of the window-mode bars.

namespace {

// The outline of the console's colour swatches at rest (SwatchOutline) and while the mouse is over
// one (SwatchHoverOutline); ConsColorMouseLeave and ConsColorMouseEnter set them.
constexpr TColor SwatchOutline = 0xB4B4B4;
constexpr TColor SwatchHoverOutline = 0xD0A886;
// The channel under which the send test queues its text: below 50, so every interface's filter
// passes it.
constexpr int SendTestChannel = 1;

} // namespace

// Each button and action is connected once; several buttons share one command, so a change to a
// shared command affects every page that uses it.
void TMainForm::ConnectCommands() {
    connect(IconButtonNeu, &TIconButton::OnClick, this, &TMainForm::NewClick);
    connect(IconButtonOeffnen, &TIconButton::OnClick, this, &TMainForm::OpenClick);
    connect(IconButtonSaveAs, &TIconButton::OnClick, this, &TMainForm::SaveAsClick);
    connect(IconButtonSave, &TIconButton::OnClick, this, &TMainForm::SaveClick);
    connect(IconButtonExtras, &TIconButton::OnClick, this, &TMainForm::IconButtonExtrasClick);
    // The language actions are enabled here, and each action's lambda keeps its code as its own
    // std::string.
    const std::pair<QAction*, const char*> languages[] = {
        {MenuItem_de, "de"}, {MenuItem_en, "en"}, {MenuItem_zh, "zh"}};
    for (const auto& [item, code] : languages) {
        item->setEnabled(true);
        connect(item, &QAction::triggered, this, [this, code = std::string(code)] { ChooseLanguage(code); });
    }

    // The Connect and Disconnect buttons of the run, console and terminal pages all run the same
    // two commands.
    for (TRibbonButton* b : {ButtonConnect, ButtonConnect2, ButtonConnect3})
        connect(b, &TRibbonButton::OnClick, this, &TMainForm::ButtonConnectClick);
    for (TRibbonButton* b : {ButtonDisconnect, ButtonDisconnect2, ButtonDisconnect3})
        connect(b, &TRibbonButton::OnClick, this, &TMainForm::ButtonDisconnectClick);
    connect(ButtonValReset, &TRibbonButton::OnClick, this, &TMainForm::ButtonValResetClick);
    // These two buttons start the receive test and the send test. Return or Enter in the matching
    // edit field starts the same test through eventFilter, which the event filters installed below
    // make possible.
    connect(ButtonValReset1, &TRibbonButton::OnClick, this, &TMainForm::BitBtnRecvSimuClick);
    connect(ButtonValReset2, &TRibbonButton::OnClick, this, &TMainForm::BitBtnSendSimuClick);
    EditSimulateRecv->installEventFilter(this);
    EditSimulateSend->installEventFilter(this);
    connect(CheckBoxCompileState, &QCheckBox::toggled, this, &TMainForm::CheckBoxCompileStateChange);

    connect(ButtonInstAD, &TRibbonButton::OnClick, this, &TMainForm::ButtonInstADClick);
    connect(ButtonInstChart, &TRibbonButton::OnClick, this, &TMainForm::ButtonInstChartClick);
    connect(ButtonInstText, &TRibbonButton::OnClick, this, &TMainForm::ButtonInstTextClick);
    connect(ButtonInstSwitches, &TRibbonButton::OnClick, this, &TMainForm::ButtonInstSwitchesClick);
    connect(ButtonInstOpt, &TRibbonButton::OnClick, this, &TMainForm::ButtonInstOptClick);
    connect(ButtonInstExt, &TRibbonButton::OnClick, this, &TMainForm::ButtonInstExtClick);
    connect(ButtonInstBmp, &TRibbonButton::OnClick, this, &TMainForm::ButtonInstBmpClick);
    connect(ButtonKanalliste, &TRibbonButton::OnClick, this, &TMainForm::ButtonKanallisteClick);

    // The lambdas capture the swatch pointer, so one pair of methods serves both swatches.
    for (TShape* swatch : {ConsFontColor, ConsBackColor}) {
        connect(swatch, &TShape::OnMouseEnter, this, [this, swatch] { ConsColorMouseEnter(swatch); });
        connect(swatch, &TShape::OnMouseLeave, this, [this, swatch] { ConsColorMouseLeave(swatch); });
    }
    connect(ButtonHelpCons, &TRibbonButton::OnClick, this, &TMainForm::ButtonHelpConsClick);
    connect(ButtonHelpTerm, &TRibbonButton::OnClick, this, &TMainForm::ButtonHelpTermClick);
    connect(ButtonHelpInterf, &TRibbonButton::OnClick, this, &TMainForm::ButtonHelpInterfClick);

    connect(BitBtnEntf, &TRibbonButton::OnClick, this, &TMainForm::BitBtnEntfClick);
    connect(BitBtnCom, &TRibbonButton::OnClick, this, &TMainForm::BitBtnComClick);
    connect(BitBtnUDP, &TRibbonButton::OnClick, this, &TMainForm::BitBtnUDPClick);
    connect(BitBtnTCPServ, &TRibbonButton::OnClick, this, &TMainForm::BitBtnTCPServClick);
    connect(BitBtnTCPConn, &TRibbonButton::OnClick, this, &TMainForm::BitBtnTCPConnClick);
    connect(BitBtnURL, &TRibbonButton::OnClick, this, &TMainForm::BitBtnURLClick);
    connect(BitBtnWebVisu, &TRibbonButton::OnClick, this, &TMainForm::BitBtnWebVisuClick);
    connect(ButtonTest, &TRibbonButton::OnClick, this, &TMainForm::ButtonTestClick);

    // The full-window and full-screen bars share their connect and disconnect commands.
    for (TIconButton* b : {ButtonFWConnect, ButtonFSConnect})
        connect(b, &TIconButton::OnClick, this, &TMainForm::ButtonFWConnectClick);
    for (TIconButton* b : {ButtonFWDisconnect, ButtonFSDisconnect})
        connect(b, &TIconButton::OnClick, this, &TMainForm::ButtonFWDisconnectClick);
    connect(ButtonFSClose, &TIconButton::OnClick, this, &TMainForm::ButtonFSCloseClick);
}

void TMainForm::NewClick() {
    ProjectCommands().New();
}

void TMainForm::OpenClick() {
    ProjectCommands().Open();
}

void TMainForm::SaveAsClick() {
    ProjectCommands().SaveAs();
}

void TMainForm::SaveClick() {
    ProjectCommands().Save();
}

void TMainForm::IconButtonExtrasClick() {
    PopupBelow(IconButtonExtras, Popup_Extras, true);
}

void TMainForm::ButtonConnectClick() {
    Terminal->Connect();
}

void TMainForm::ButtonDisconnectClick() {
    Terminal->Disconnect();
}

// The lock covers the whole reset, so a receive thread never evaluates values that are only half
// cleared; the notices are reset after the lock is released.
void TMainForm::ButtonValResetClick() {
    {
        // While connected, receive threads evaluate the same instruments and memory functions.
        std::lock_guard guard(Terminal->ValuesLock);
        Terminal->ClearValues();
        for (TOVElement* element : SheetHooks().Elements())
            element->ResetValue();
        TMemFunction::ResetAll();
    }
    ResetNotifications();
}

// The animation bar spans the panel's full width at TAnim::BarHeight.
void TMainForm::StartAnim(QWidget* panel, int kind) {
    TAnim::Start(panel, panel->width(), TAnim::BarHeight, kind);
}

// The typed text is cut to MaxFrameLength, and parsing starts at the first '#', or at position 0
// when there is none. For example, "x/#a" gives p = 2 and text[1] == '/', so notify is false and
// "#a" is parsed; "#a" gives p = 0, and notify stays true. The animation shows whether the parse
// succeeded.
void TMainForm::BitBtnRecvSimuClick() {
    std::string text = EditSimulateRecv->text().toStdString();
    if (text.size() > std::size_t(MaxFrameLength)) text.resize(MaxFrameLength);
    std::size_t p = text.find('#');
    if (p == std::string::npos) p = 0;
    // A frame right after "/" is stored without notifying anyone.
    const bool notify = !(p >= 1 && text[p - 1] == '/');
    bool ok = false;
    Terminal->ParseFrame(std::string_view(text).substr(p), nullptr, notify, ok);
    StartAnim(PanelRecvSimu, ok ? AnimSent : AnimNotCompiled);
    if (!Terminal->Connected()) Terminal->HeartbeatTimer();
}

// The kind starts as AnimNotSent, so a disconnected Terminal shows the not-sent animation without
// any attempt to send.
void TMainForm::BitBtnSendSimuClick() {
    int kind = AnimNotSent;
    if (Terminal->Connected()) {
        bool ok = false;
        Terminal->SendRaw(SendTestChannel, EditSimulateSend->text().toStdString(), ok);
        kind = ok ? AnimSent : AnimNotSent;
    }
    StartAnim(PanelSendSimu, kind);
}

// The static option is stored first, then the compile state is shown or hidden on all elements at
// once.
void TMainForm::CheckBoxCompileStateChange() {
    TOVElement::ShowCompileStateOption = CheckBoxCompileState->isChecked();
    if (CheckBoxCompileState->isChecked())
        TOVElement::ShowCompileStateAll();
    else
        TOVElement::HideCompileStateAll();
}

void TMainForm::ButtonInstADClick() {
    PopupBelow(ButtonInstAD, Popup_AnalogDigital);
}

void TMainForm::ButtonInstChartClick() {
    PopupBelow(ButtonInstChart, Popup_Diagramme);
}

void TMainForm::ButtonInstTextClick() {
    PopupBelow(ButtonInstText, Popup_Textinstrum);
}

void TMainForm::ButtonInstSwitchesClick() {
    PopupBelow(ButtonInstSwitches, Popup_Schaltinstrum);
}

void TMainForm::ButtonInstOptClick() {
    PopupBelow(ButtonInstOpt, Popup_Optische);
}

void TMainForm::ButtonInstExtClick() {
    PopupBelow(ButtonInstExt, Popup_Erweitert);
}

void TMainForm::ButtonInstBmpClick() {
    PopupBelow(ButtonInstBmp, Popup_BmpInstr);
}

// The property panel is hidden before the channel table is shown; when ChannelTable is null, only
// the hiding happens.
void TMainForm::ButtonKanallisteClick() {
    ModeHooks().HidePropertyPanel();
    if (ChannelTable) ChannelTable->Show();
}

void TMainForm::ConsColorMouseEnter(TShape* swatch) {
    swatch->SetPen(SwatchHoverOutline);
}

void TMainForm::ConsColorMouseLeave(TShape* swatch) {
    swatch->SetPen(SwatchOutline);
}

void TMainForm::ButtonHelpConsClick() {
    ShowMessageBox(RS(ulangstrings::shelp), RS(ulangstrings::shelpcons));
}

void TMainForm::ButtonHelpTermClick() {
    ShowMessageBox(RS(ulangstrings::shelp), RS(ulangstrings::shelpterm));
}

void TMainForm::ButtonHelpInterfClick() {
    ShowMessageBox(RS(ulangstrings::shelp), RS(ulangstrings::shelpinterf));
}

void TMainForm::BitBtnEntfClick() {
    DeleteSelectedPort();
}

// While connected, this and the other interface buttons below do nothing and give no message.
void TMainForm::BitBtnComClick() {
    if (!Terminal->Connected()) TComPort::PortCreate();
}

void TMainForm::BitBtnUDPClick() {
    if (!Terminal->Connected()) TUDPPort::PortCreate();
}

void TMainForm::BitBtnTCPServClick() {
    if (!Terminal->Connected()) TTCPServer::PortCreate();
}

void TMainForm::BitBtnTCPConnClick() {
    if (!Terminal->Connected()) TTCPConnection::PortCreate();
}

void TMainForm::BitBtnURLClick() {
    if (!Terminal->Connected()) TURLPort::PortCreate();
}

// The interface is created only when the Terminal is disconnected and the user has accepted the
// warning; ConsentGiven is set before PortCreate runs.
void TMainForm::BitBtnWebVisuClick() {
    if (Terminal->Connected() || !ShowWebvisuWarning()) return;
    TWebVisuPort::ConsentGiven = true;
    TWebVisuPort::PortCreate();
}

void TMainForm::ButtonTestClick() {
    TOVPort::ConnectionTest();
}

// When another tab is selected, the run tab is selected before connecting; without a TabBar the
// method only connects.
void TMainForm::ButtonFWConnectClick() {
    if (TabBar && TabBar->Selected() != miRun) TabBar->SelectTab(miRun);
    Terminal->Connect();
}

void TMainForm::ButtonFWDisconnectClick() {
    Terminal->Disconnect();
}

// close() goes through closeEvent, so unsaved changes are asked about there, just as with any
// other close.
void TMainForm::ButtonFSCloseClick() {
    close();
}
