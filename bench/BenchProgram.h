#pragma once

#include "app/uInit.h"
#include "interfaces/uOVPorts.h"
#include "persistence/uSettingLoader.h"
#include "workspace/uMain.h"

#include <QCoreApplication>
#include <QTemporaryDir>

// The program's main window inside a benchmark's own process, for the benchmarks that measure
// what the user does in it.
namespace bench {

// The benchmark's scratch folder; the program's settings file lives there too.
inline QTemporaryDir& ProgramFolder() {
    static QTemporaryDir dir;
    return dir;
}

// The main window built as the program builds it at start, once, without any port.
inline void StartProgram() {
    if (MainForm) return;
    TSettingLoad::SetFileName(ProgramFolder().filePath("orvelan.settings").toStdString());
    MainForm = new TMainForm();
    GlobalInit();
    MainForm->show();
    QCoreApplication::processEvents();
    TOVPort::FreeAllPorts();
}

} // namespace bench
