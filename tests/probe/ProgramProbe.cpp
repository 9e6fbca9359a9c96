#include "app/uInit.h"
#include "interfaces/uOVPorts.h"
#include "workspace/uSheetTabs.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

// The program as its entry point starts it, telling a test what the window shows: once the start
// is through (settings, command line, project, connect), it prints the first sheet's name and
// the reason of every interface that failed to open, one a line, and ends.

namespace {

void Report() {
    std::printf("sheet: %s\n", SheetTabs ? SheetTabs->GetTabCaption(0).c_str() : "-");
    for (const auto& port : PortList)
        if (!port->FailReason.IsEmpty()) std::printf("failed: %s\n", port->FailReason.Utf8().c_str());
    std::fflush(stdout);
}

// The start's own local loops (a project load shows its progress) take events without waiting
// for more; only the program's loop waits, and once the start is through it does.
void ReportWhenIdle() {
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     QCoreApplication::instance(), [] {
                         static bool reported = false;
                         if (reported || TGlobal::SecondInitRuns() == 0) return;
                         reported = true;
                         Report();
                         QCoreApplication::exit(0);
                     });
}

void ReportOnceStarted() {
    QTimer::singleShot(0, ReportWhenIdle);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(ReportOnceStarted)

int main(int argc, char** argv) {
    return RunOrvelan(argc, argv);
}
