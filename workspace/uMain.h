#pragma once

#include <QMainWindow>

// The program's only top-level window.
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);

protected:
    // The close query: the program disconnects and saves its settings, then the window closes.
    void closeEvent(QCloseEvent* event) override;
};

// The main window, created by the entry point before GlobalInit.
extern TMainForm* MainForm;
