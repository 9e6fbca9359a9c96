#include "workspace/uWindowModes.h"

#include "workspace/uIconButton.h"
#include "workspace/uMain.h"
#include "workspace/uRibbonButton.h"
#include "workspace/uShape.h"

TWindowModeState WindowModeState;

namespace {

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
