#pragma once

#include <QMainWindow>
#include <QPoint>
#include <array>
#include <memory>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QStackedWidget;
class TIconButton;
class TMainWindowHooks;
class TRibbonButton;
class TShape;
class TTabBar;

// The views of the client panel; one is shown at a time.
enum class TView { RunSheet, Console, Terminal, Interface };

// The program's only top-level window: the ribbon (quick-access row, mode tab strip, connection
// status and a notebook with one page of commands per mode), the client panel that shows one
// view, and the panels at its right edge. It shows the channel store's connection state through
// the main-window hooks (channels/uTerminalHooks.h), which it installs while it lives.
// Commands whose modules do not exist yet are present and disabled. Main thread only.
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The view shown in the client panel for a mode, and its replacement by the real view: the
    // form owns it, keeps it hidden, and lays it over the whole client panel.
    QWidget* View(TView view) const { return views[std::size_t(view)]; }
    void SetView(TView view, QWidget* widget);
    // Shows one view and hides the others.
    void ShowOnly(TView view);

    // The smallest size at which the ribbon does not overlap: the mode tabs whole between the
    // quick-access buttons and the status display, and room for instruments below. A page wider
    // than the window is cut at its right edge. Run again when the tabs change width.
    void FitMinimumSize();

    // The web visualisation's address beside the connection status, or no marker when empty.
    void ShowWebVisuServing(const QString& address);

    // Opens the menu 2 pixels below the button, at its left edge or, right-aligned, at its right.
    void PopupBelow(QWidget* button, QMenu* menu, bool alignRight = false);
    // The point at which PopupBelow opens the menu, in screen coordinates.
    static QPoint PopupPoint(const QWidget* button, bool alignRight);

    // Commands.
    void NewClick();
    void OpenClick();
    void SaveAsClick();
    void SaveClick();
    void IconButtonExtrasClick();
    // The Extras menu's language items: the language switches, the settings file keeps the choice.
    void ChooseLanguage(const std::string& code);
    // The Extras menu's global settings and about dialogs; not while connected.
    void MenuItem_SettingsClick();
    void MenuItem_AboutClick();
    void ButtonConnectClick();
    void ButtonDisconnectClick();
    // Channels, instruments, memory functions and notices back to their start.
    void ButtonValResetClick();
    // Receive test: the typed frame goes to the channel store as if received.
    void BitBtnRecvSimuClick();
    // Send test: the typed text goes to every connected interface exactly as typed.
    void BitBtnSendSimuClick();
    void CheckBoxCompileStateChange();
    void ButtonInstADClick();
    void ButtonInstChartClick();
    void ButtonInstTextClick();
    void ButtonInstSwitchesClick();
    void ButtonInstOptClick();
    void ButtonInstExtClick();
    void ButtonInstBmpClick();
    // The property panel makes room for the channel table.
    void ButtonKanallisteClick();
    void PanelPropertiesResize();
    // The property panel at the left edge (anchored left) or at the right edge (anchored right).
    void PlacePanelProperties(bool left);
    void ConsColorMouseEnter(TShape* swatch);
    void ConsColorMouseLeave(TShape* swatch);
    void ButtonHelpConsClick();
    void ButtonHelpTermClick();
    void ButtonHelpInterfClick();
    // Deletes the interface of the selected tile; not while connected.
    void BitBtnEntfClick();
    // The interface buttons add an interface of their kind; not while connected.
    void BitBtnComClick();
    void BitBtnUDPClick();
    void BitBtnTCPServClick();
    void BitBtnTCPConnClick();
    void BitBtnURLClick();
    // The network-security notice, then after OK the web visualisation interface; not while
    // connected, and no second one.
    void BitBtnWebVisuClick();
    void ButtonTestClick();
    void ButtonFWConnectClick();
    void ButtonFWDisconnectClick();
    void ButtonFSCloseClick();
    // After a language switch: the ribbon's pages take their captions anew and their groups
    // the widths the new texts need; the web visualisation's marker takes its new words.
    void LangUpdate();

    // The ribbon.
    QWidget* Menue = nullptr;
    TIconButton* IconButtonNeu = nullptr;
    TIconButton* IconButtonOeffnen = nullptr;
    TIconButton* IconButtonSaveAs = nullptr;
    TIconButton* IconButtonSave = nullptr;
    // The mode tab strip, made by GlobalInit.
    TTabBar* TabBar = nullptr;
    TShape* ConnectStatus3 = nullptr;
    QLabel* StatusLabel = nullptr;
    TShape* Alive = nullptr;
    // Shown while the web visualisation serves: the address it listens on.
    QLabel* LabelWebVisu = nullptr;
    TIconButton* IconButtonExtras = nullptr;
    TShape* Shape8 = nullptr;
    QStackedWidget* MenueBar = nullptr;
    TShape* MenueLineBottom = nullptr;

    // The client panel and the panels at its right edge.
    QWidget* Panel1 = nullptr;
    QWidget* PanelProperties = nullptr;
    bool PanelPropertiesAtLeft = false;
    QWidget* PanelChannelArea = nullptr;
    QScrollArea* ScrollBox1 = nullptr;

    // The bars of the full-window and full-screen modes.
    QWidget* FullWindowMenu = nullptr;
    TIconButton* ButtonFWConnect = nullptr;
    TIconButton* ButtonFWDisconnect = nullptr;
    TIconButton* ButtonStopFullWindow = nullptr;
    QWidget* FullScreenMenu = nullptr;
    TIconButton* ButtonFSConnect = nullptr;
    TIconButton* ButtonFSDisconnect = nullptr;
    TIconButton* ButtonStopFullScreen = nullptr;
    TIconButton* ButtonFSClose = nullptr;

    // Run page.
    QWidget* PageRun = nullptr;
    TRibbonButton* ButtonConnect = nullptr;
    TRibbonButton* ButtonDisconnect = nullptr;
    TRibbonButton* ButtonValReset = nullptr;
    QLineEdit* EditSimulateRecv = nullptr;
    TRibbonButton* ButtonValReset1 = nullptr;
    QWidget* PanelRecvSimu = nullptr;
    QLineEdit* EditSimulateSend = nullptr;
    TRibbonButton* ButtonValReset2 = nullptr;
    QWidget* PanelSendSimu = nullptr;
    TShape* StatusFrame2 = nullptr;
    QCheckBox* CheckBoxCompileState = nullptr;
    TRibbonButton* ButtonFullWindow = nullptr;
    TRibbonButton* ButtonFullScreen = nullptr;
    QLabel* LabelNotifyRecvLoss = nullptr;
    QLabel* LabelNotifySendLoss = nullptr;
    QLabel* LabelNotifyConnLost = nullptr;

    // Edit page.
    QWidget* PageEdit = nullptr;
    TRibbonButton* ButtonDelete = nullptr;
    TRibbonButton* ButtonInstAD = nullptr;
    TRibbonButton* ButtonInstChart = nullptr;
    TRibbonButton* ButtonInstText = nullptr;
    TRibbonButton* ButtonInstSwitches = nullptr;
    TRibbonButton* ButtonInstOpt = nullptr;
    TRibbonButton* ButtonInstExt = nullptr;
    TRibbonButton* ButtonInstBmp = nullptr;
    TRibbonButton* ButtonKanalliste = nullptr;
    TRibbonButton* ButtonHintergrund = nullptr;

    // Console page.
    QWidget* PageConsole = nullptr;
    TShape* StatusFrame1 = nullptr;
    QCheckBox* CheckBoxConsActive = nullptr;
    TRibbonButton* ButtonClear1 = nullptr;
    TRibbonButton* ButtonConnect2 = nullptr;
    TRibbonButton* ButtonDisconnect2 = nullptr;
    TShape* ConsFontColor = nullptr;
    TShape* ConsBackColor = nullptr;
    TRibbonButton* ButtonConsFont = nullptr;
    TShape* StatusFrameConsRec = nullptr;
    QCheckBox* CheckBoxConsRec = nullptr;
    TRibbonButton* ButtonConsFile = nullptr;
    TRibbonButton* ButtonHelpCons = nullptr;

    // Terminal page.
    QWidget* PageTerm = nullptr;
    TShape* StatusFrame = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    TRibbonButton* ButtonClear = nullptr;
    TRibbonButton* ButtonConnect3 = nullptr;
    TRibbonButton* ButtonDisconnect3 = nullptr;
    QComboBox* ComboPortChoice = nullptr;
    TRibbonButton* ButtonHelpTerm = nullptr;

    // Interface page.
    QWidget* PageInterface = nullptr;
    TRibbonButton* BitBtnEntf = nullptr;
    TRibbonButton* BitBtnCom = nullptr;
    TRibbonButton* BitBtnUDP = nullptr;
    TRibbonButton* BitBtnTCPServ = nullptr;
    TRibbonButton* BitBtnTCPConn = nullptr;
    TRibbonButton* BitBtnURL = nullptr;
    TRibbonButton* ButtonHelpInterf = nullptr;
    TRibbonButton* ButtonTest = nullptr;
    TRibbonButton* BitBtnWebVisu = nullptr;

    // Drop-down menus.
    QMenu* Popup_AnalogDigital = nullptr;
    QMenu* Popup_Diagramme = nullptr;
    QMenu* Popup_Textinstrum = nullptr;
    QMenu* Popup_Schaltinstrum = nullptr;
    QMenu* Popup_Optische = nullptr;
    QMenu* Popup_Erweitert = nullptr;
    QMenu* Popup_BmpInstr = nullptr;
    QMenu* Popup_Extras = nullptr;
    QMenu* MenuItem_Lang = nullptr;
    QAction* MenuItem_de = nullptr;
    QAction* MenuItem_en = nullptr;
    QAction* MenuItem_zh = nullptr;
    QAction* MenuItem_Settings = nullptr;
    QAction* MenuItem_About = nullptr;

protected:
    // The close query: unsaved changes are asked about (not on a signal's close, nor in an
    // unattended run); then the program disconnects and saves its settings, and the window closes.
    // A close by signal that comes while the question is open goes ahead whatever it returns.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The address the web visualisation's marker shows; empty while none is served.
    QString webVisuAddress;

    void CreateRibbon();
    void CreateQuickAccess();
    void CreatePageRun();
    void CreatePageEdit();
    void CreatePageConsole();
    void CreatePageTerm();
    void CreatePageInterface();
    void LayoutPageRun();
    void LayoutPageEdit();
    void LayoutPageConsole();
    void LayoutPageTerm();
    void LayoutPageInterface();
    void CreateClientArea();
    void CreateWindowModeBars();
    void CreateMenus();
    void ConnectCommands();
    void ConnectCreateCommands();
    // Keeps the controls anchored to the right and bottom edges in place.
    void LayoutForm();
    void StartAnim(QWidget* panel, int kind);
    // The unsaved-changes question of the close; true when the close may go ahead.
    bool AskToClose();

    QWidget* form = nullptr;
    std::array<QWidget*, 4> views{};
    std::unique_ptr<TMainWindowHooks> windowHooks;
    // The close's question is open.
    bool askingToClose = false;
};

// The main window, created by the entry point before GlobalInit.
extern TMainForm* MainForm;
