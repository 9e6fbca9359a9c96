#include "workspace/uMain.h"

#include "app/uInit.h"

#include <QCloseEvent>

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("Orvelan");
    resize(954, 524);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    ApplicationClose();
    event->accept();
}
