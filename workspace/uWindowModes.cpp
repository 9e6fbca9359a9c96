#include "workspace/uWindowModes.h"

#include "instruments/uTrayHooks.h"
#include "persistence/uMessageSink.h"
#include "platform/uResourceStrings.h"
#include "platform/uWindowFront.h"
#include "workspace/EmbeddedModalForm.h"
#include "workspace/uIconButton.h"
#include "workspace/uMain.h"
#include "workspace/uRibbonButton.h"
#include "workspace/uShape.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTimer>

TWindowModeState WindowModeState;

namespace {

const TResourceString snotray{
    "uwindowmodes.snotray", "Der Tray-Modus ist nicht möglich: Die Arbeitsoberfläche hat keinen Infobereich "
                            "für Symbole. Das Fenster bleibt in der Taskleiste."};

// The window loses the focus while it is shown anew after a change of its task-bar button,
// and the desktop gives it back a moment later; a loss of activation until then is no switch
// to another program.
constexpr int ReshowSettleMs = 1000;
QDeadlineTimer reshowSettled;

// A tool window has no task-bar button on any desktop. Changing the flag hides the window;
// it comes back in the state it had, and active when it was.
void SetTaskBarButton(bool shown) {
    TMainForm* form = MainForm;
    if (form->windowFlags().testFlag(Qt::Tool) != shown) return;
    const bool visible = form->isVisible();
    const bool active = form->isActiveWindow();
    const Qt::WindowStates state = form->windowState();
    if (visible) reshowSettled.setRemainingTime(ReshowSettleMs);
    form->setWindowFlag(Qt::Tool, !shown);
    if (form->windowState() != state) form->setWindowState(state);
    if (!visible) return;
    form->show();
    if (active) form->activateWindow();
}

void ApplicationStateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive && !TrayWindowSettling()) AppDeactivate();
}

// Minimising the main window.
class TMinimizeWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange && watched == MainForm && MainForm->isMinimized())
            AppMinimize();
        return false;
    }
};

// What the tray icon instrument asks of the window.
class TWindowTrayHooks final : public TTrayHooks {
public:
    bool TrayModeHeld() override { return WindowModeState.Tray; }
    bool TrayModeOn() override { return MainForm && ::TrayModeOn(); }
    void TrayModeOff() override {
        if (MainForm) ::TrayModeOff();
    }
    void RestoreFromTray() override {
        if (MainForm) ::RestoreFromTray();
    }
    void CloseMainWindow() override {
        if (MainForm) MainForm->close();
    }
};

// Where the heartbeat indicator sits in a bar, and how far from the ribbon's right edge.
constexpr QPoint AliveInBar(22, 2);
constexpr int AliveFromRight = 36;
constexpr int AliveTop = 6;

// Moving the indicator to another parent keeps whether the connection shows it.
void MoveAlive(QWidget* parent, QPoint place) {
    QWidget* alive = MainForm->Alive;
    const bool shown = !alive->isHidden();
    alive->setParent(parent);
    alive->move(place);
    alive->setVisible(shown);
    alive->raise();
}

void AliveToRibbon() {
    MoveAlive(MainForm->Menue, QPoint(MainForm->Menue->width() - AliveFromRight, AliveTop));
}

// The bar keeps its place at the right edge and moves to the top.
void ShowBar(QWidget* bar) {
    bar->move(bar->x(), 0);
    bar->show();
    bar->raise();
}

} // namespace

void WindowModesInit() {
    WindowModeState = TWindowModeState();
    TMainForm* form = MainForm;
    QObject::connect(form->ButtonFullWindow, &TRibbonButton::OnClick, form, [] { FullWindowOn(); });
    QObject::connect(form->ButtonFullScreen, &TRibbonButton::OnClick, form, [] { FullScreenOn(); });
    QObject::connect(form->ButtonStopFullWindow, &TIconButton::OnClick, form, [] { FullWindowOff(); });
    QObject::connect(form->ButtonStopFullScreen, &TIconButton::OnClick, form, [] { FullScreenOff(); });
    for (QWidget* button :
         {static_cast<QWidget*>(form->ButtonFullWindow), static_cast<QWidget*>(form->ButtonFullScreen),
          static_cast<QWidget*>(form->ButtonStopFullWindow),
          static_cast<QWidget*>(form->ButtonStopFullScreen)})
        button->setEnabled(true);

    static TWindowTrayHooks trayHooks;
    InstallTrayHooks(&trayHooks);
    form->installEventFilter(new TMinimizeWatcher(form));
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, form, &ApplicationStateChanged);
}

void FullWindowOn() {
    if (WindowModeState.Mode != wmNormal) return;
    WindowModeState.Mode = wmFullWindow;
    HideRibbon();
    ShowBar(MainForm->FullWindowMenu);
    MoveAlive(MainForm->FullWindowMenu, AliveInBar);
}

void FullWindowOff() {
    if (WindowModeState.Mode == wmNormal) return;
    WindowModeState.Mode = wmNormal;
    ShowRibbon();
    MainForm->FullWindowMenu->hide();
    AliveToRibbon();
}

void FullScreenOn() {
    if (WindowModeState.Tray || WindowModeState.Mode != wmNormal) return;
    WindowModeState.Mode = wmFullScreen;
    HideRibbon();
    SwapFullScreenBounds();
    ShowBar(MainForm->FullScreenMenu);
    MoveAlive(MainForm->FullScreenMenu, AliveInBar);
}

void FullScreenOff() {
    if (WindowModeState.Mode == wmNormal) return;
    WindowModeState.Mode = wmNormal;
    SwapFullScreenBounds();
    ShowRibbon();
    MainForm->FullScreenMenu->hide();
    AliveToRibbon();
}

void HideRibbon() {
    MainForm->Menue->hide();
    const QWidget* client = MainForm->centralWidget();
    MainForm->Panel1->setGeometry(0, 0, client->width(), client->height());
}

void ShowRibbon() {
    MainForm->Menue->show();
    const QWidget* client = MainForm->centralWidget();
    const int top = MainForm->Menue->height();
    MainForm->Panel1->setGeometry(0, top, client->width(), client->height() - top);
}

void SwapFullScreenBounds() {
    TMainForm* form = MainForm;
    // Full screen is the platform's borderless state over the whole monitor the window is on.
    if (!form->isFullScreen()) {
        WindowModeState.SavedWindowState = form->windowState();
        WindowModeState.SavedBounds = form->geometry();
        form->showFullScreen();
    } else if (WindowModeState.SavedWindowState.testFlag(Qt::WindowMaximized)) {
        form->showMaximized();
    } else {
        form->showNormal();
        form->setGeometry(WindowModeState.SavedBounds);
    }
}

void WindowMaximize() {
    MainForm->showMaximized();
}

void WindowMinimize() {
    MainForm->showMinimized();
}

bool TrayWindowSettling() {
    return !reshowSettled.hasExpired();
}

bool TrayModeOn() {
    if (WindowModeState.Tray) return false;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        MessageSink().ShowMessage(RSUtf8(snotray));
        return false;
    }
    WindowModeState.Tray = true;
    SetTaskBarButton(false);
    return true;
}

void TrayModeOff() {
    if (!WindowModeState.Tray) return;
    WindowModeState.Tray = false;
    SetTaskBarButton(true);
    if (MainForm->isHidden()) {
        MainForm->show();
        MainForm->raise();
    }
}

void HideToTray() {
    if (WindowModeState.Tray) MainForm->hide();
}

void SendToTray() {
    if (!WindowModeState.Tray) return;
    MainForm->setWindowState(MainForm->windowState() & ~Qt::WindowMinimized);
    HideToTray();
}

void RestoreFromTray() {
    if (WindowModeState.Tray) BringToFront(MainForm);
}

void AppDeactivate() {
    // A question the window asks would wait unseen in the tray.
    if (EmbeddedModalFormManager && EmbeddedModalFormManager->ModalDepth() > 0) return;
    HideToTray();
}

void AppMinimize() {
    // Not inside the window's own state change: the window is restored and hidden right after.
    // A restore from the tray that came in between wins over a minimise reported late.
    if (WindowModeState.Tray)
        QTimer::singleShot(0, MainForm, [] {
            if (MainForm->isMinimized()) SendToTray();
        });
}
