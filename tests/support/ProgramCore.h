#pragma once

#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"
#include "expression/uBuiltinFunctions.h"
#include "expression/uCompileDriver.h"
#include "expression/uDynaFunctionManager.h"
#include "expression/uMemFunctions.h"
#include "expression/uOperators.h"
#include "instruments/uOVElementBasis.h"

#include <QWidget>

#include <memory>

namespace testsupport {

// The program's start-up steps that instruments need (the expression tables and lookup tables, the channel
// store as Terminal, the compile driver, the refresh list) and a sheet stand-in that owns the instruments;
// undone in reverse at the end.
class ProgramCore {
public:
    ProgramCore() {
        InitOperators();
        RegisterBuiltinFunctions();
        RegisterMemFunctions();
        CreateDynaFunctionList();
        terminal = std::make_unique<TTerminal>();
        Terminal = terminal.get();
        InstallCompileDriver();
        TOVElement::InitRefreshList();
        sheet = std::make_unique<QWidget>();
    }
    ~ProgramCore() {
        sheet.reset();
        Terminal = nullptr;
        terminal.reset();
        FreeMemFunctions();
        InstallLookupTableCollector(nullptr);
        InstallEvaluationHooks(nullptr);
        InstallInstrumentHooks(nullptr);
        InstallPortHooks(nullptr);
    }
    ProgramCore(const ProgramCore&) = delete;
    ProgramCore& operator=(const ProgramCore&) = delete;

    std::unique_ptr<TTerminal> terminal;
    std::unique_ptr<QWidget> sheet;
};

} // namespace testsupport
