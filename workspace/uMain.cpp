#include "workspace/uMain.h"

#include "app/uInit.h"
#include "channels/uTerminalHooks.h"
#include "instruments/uTrayHooks.h"
#include "platform/uColors.h"
#include "platform/uDialogParent.h"
#include "platform/uProgramClose.h"
#include "platform/uResourceStrings.h"
#include "platform/uWindowFront.h"
#include "workspace/uCmdArgs.h"
#include "workspace/uFontHeight.h"
#include "workspace/uGreyedPictures.h"
#include "workspace/uIconButton.h"
#include "workspace/uMainWindowLink.h"
#include "workspace/uSaveChanges.h"
#include "workspace/uShape.h"
#include "workspace/uTabBar.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QWindow>
#include <algorithm>

TMainForm* MainForm = nullptr;

namespace {

constexpr int DesignWidth = 954;
constexpr int DesignHeight = 524;
constexpr int FontHeight = 15;
constexpr int RibbonHeight = 121;
// The mode tab strip starts right of the quick-access buttons and leaves this much room for the
// status display and the Extras button.
constexpr int ModeTabsLeft = 120;
constexpr int RightOfModeTabs = 135;
// Room for at least a few rows of instruments below the ribbon.
constexpr int MinClientHeight = 200;

// The right edge of what a widget's children cover.
int ChildrenRight(const QWidget* w) {
    return w->childrenRect().isEmpty() ? 0 : w->childrenRect().right() + 1;
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("Orvelan");
    QFont font = this->font();
    SetFontHeight(font, FontHeight);
    setFont(font);

    form = new QWidget(this);
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, ToQColor(clSilver));
    form->setPalette(palette);
    form->setAutoFillBackground(true);
    setCentralWidget(form);
    form->installEventFilter(this);

    CreateClientArea();
    CreateRibbon();
    CreateWindowModeBars();
    CreateMenus();
    ConnectCommands();
    ConnectCreateCommands();
    GreyPicturesWhileDisabled(this);

    FitMinimumSize();
    resize(DesignWidth, DesignHeight);
    form->resize(DesignWidth, DesignHeight);
    LayoutForm();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    windowHooks = std::make_unique<TMainWindowLink>(*this);
    InstallMainWindowHooks(windowHooks.get());
    SetDialogParent(this);
    EndProgramClose();
    // The program ends through this window's close alone: in tray mode the window is a tool
    // window, and a dialog's closing would otherwise end the program as its last window.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

TMainForm::~TMainForm() {
    InstallMainWindowHooks(nullptr);
    // The instruments that go with the window find no window to give tray mode back to.
    InstallTrayHooks(nullptr);
}

void TMainForm::CreateClientArea() {
    Panel1 = new QWidget(form);
    Panel1->setObjectName("Panel1");
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, ToQColor(clSilver));
    Panel1->setPalette(palette);
    Panel1->setAutoFillBackground(true);
    // Every view lies over the whole panel; only the shown one takes room.
    auto* layout = new QGridLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);

    PanelProperties = new QWidget(form);
    PanelProperties->setObjectName("PanelProperties");
    PanelProperties->hide();
    PanelProperties->installEventFilter(this);

    PanelChannelArea = new QWidget(form);
    PanelChannelArea->setObjectName("PanelChannelArea");
    PanelChannelArea->hide();
    ScrollBox1 = new QScrollArea(PanelChannelArea);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    palette = ScrollBox1->palette();
    palette.setColor(QPalette::Window, ToQColor(0xF0F0F0));
    ScrollBox1->setPalette(palette);
    ScrollBox1->setAutoFillBackground(true);
    auto* channelLayout = new QGridLayout(PanelChannelArea);
    channelLayout->setContentsMargins(0, 0, 0, 0);
    channelLayout->addWidget(ScrollBox1, 0, 0);
}

void TMainForm::SetView(TView view, QWidget* widget) {
    QWidget*& slot = views[std::size_t(view)];
    delete slot;
    slot = widget;
    if (!widget) return;
    widget->hide();
    static_cast<QGridLayout*>(Panel1->layout())->addWidget(widget, 0, 0);
}

void TMainForm::ShowOnly(TView view) {
    for (std::size_t i = 0; i < views.size(); ++i)
        if (views[i] && i != std::size_t(view)) views[i]->hide();
    if (QWidget* shown = View(view)) shown->show();
}

void TMainForm::FitMinimumSize() {
    const int width = ModeTabsLeft + (TabBar ? ChildrenRight(TabBar) : 0) + RightOfModeTabs;
    form->setMinimumSize(width, RibbonHeight + MinClientHeight);
}

QPoint TMainForm::PopupPoint(const QWidget* button, bool alignRight) {
    const int x = alignRight ? button->x() + button->width() : button->x();
    const QPoint point(x, button->y() + button->height() + 2);
    return button->parentWidget() ? button->parentWidget()->mapToGlobal(point) : point;
}

void TMainForm::PopupBelow(QWidget* button, QMenu* menu, bool alignRight) {
    QPoint point = PopupPoint(button, alignRight);
    if (alignRight) point.rx() -= menu->sizeHint().width();
    menu->popup(point);
}

void TMainForm::ShowWebVisuServing(const QString& address) {
    webVisuAddress = address;
    static const TResourceString sServing{"tmainform.labelwebvisu.caption", "WebVisu %1"};
    static const TResourceString sHint{"tmainform.labelwebvisu.hint",
                                       "Die Web-Visualisierung ist unter %1 erreichbar."};
    LabelWebVisu->setText(address.isEmpty() ? QString() : RS(sServing).arg(address));
    LabelWebVisu->setToolTip(address.isEmpty() ? QString() : RS(sHint).arg(address));
    LabelWebVisu->setVisible(!address.isEmpty());
    // Over the free end of the mode tab strip.
    LabelWebVisu->raise();
    LayoutForm();
}

void TMainForm::PanelPropertiesResize() {
    const int height = form->height() - (MenueBar->y() + MenueBar->height()) + 1;
    if (PanelProperties->height() != height) PanelProperties->resize(PanelProperties->width(), height);
}

void TMainForm::PlacePanelProperties(bool left) {
    PanelPropertiesAtLeft = left;
    PanelProperties->move(left ? 0 : form->width() - 400, 120);
    PanelPropertiesResize();
}

void TMainForm::LayoutForm() {
    const int w = form->width();
    const int h = form->height();
    Menue->setGeometry(0, 0, w, 121);
    if (TabBar) TabBar->setGeometry(120, 0, w - 255, 30);
    ConnectStatus3->setGeometry(w - 130, 4, 100, 22);
    StatusLabel->setGeometry(w - 130, 4, 100, 22);
    // In full window and full screen the indicator lies in the mode's bar.
    if (Alive->parentWidget() == Menue) Alive->setGeometry(w - 36, 6, 4, 4);
    const int webWidth = LabelWebVisu->sizeHint().width();
    LabelWebVisu->setGeometry(w - 136 - webWidth, 4, webWidth, 22);
    IconButtonExtras->setGeometry(w - 29, 0, 29, 29);
    Shape8->setGeometry(0, 29, w, 1);
    MenueBar->setGeometry(0, 30, w, 90);
    MenueLineBottom->setGeometry(0, 120, w, 1);
    // Without the ribbon the client panel takes the whole window.
    const int clientTop = Menue->isHidden() ? 0 : 121;
    Panel1->setGeometry(0, clientTop, w, h - clientTop);
    PanelProperties->setGeometry(PanelPropertiesAtLeft ? 0 : w - 400, 120, 400, PanelProperties->height());
    PanelPropertiesResize();
    PanelChannelArea->setGeometry(w - 400, 120, 400, h - 119);
    // A shown bar lies at the top.
    FullWindowMenu->setGeometry(w - 90, FullWindowMenu->isHidden() ? 130 : 0, 90, 29);
    FullScreenMenu->setGeometry(w - 119, FullScreenMenu->isHidden() ? 170 : 0, 119, 29);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Close) {
        // Closing again while the close asks (the close box, the tray menu, a signal) must not
        // close the native window under the question; the question answers it.
        if (!askingToClose) return false;
        // A window gone to the tray meanwhile shows its question again.
        if (!ProgramClosing()) BringBack(this);
        event->ignore();
        return true;
    }
    if (watched == form && event->type() == QEvent::Resize) {
        LayoutForm();
    } else if (watched == PanelProperties && event->type() == QEvent::Resize) {
        PanelPropertiesResize();
    } else if ((watched == EditSimulateRecv || watched == EditSimulateSend) &&
               event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (watched == EditSimulateRecv)
            BitBtnRecvSimuClick();
        else
            BitBtnSendSimuClick();
        return true;
    }
    return false;
}

bool TMainForm::AskToClose() {
    if (QWindow* window = windowHandle()) window->installEventFilter(this);
    askingToClose = true;
    const bool goOn = AskSaveChanges();
    askingToClose = false;
    // A signal's close that came meanwhile ended the question; it goes ahead as it would have.
    return goOn || ProgramClosing();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Only the user's close asks about unsaved changes; a signal or an unattended run ends as is.
    if (!ProgramClosing() && !TCmdArgs::Unattended() && !AskToClose()) {
        event->ignore();
        return;
    }
    BeginProgramClose();
    ApplicationClose();
    event->accept();
    // A hidden window, or one without a task-bar button (tray mode), does not end the program
    // by closing as the last window.
    QCoreApplication::quit();
}
