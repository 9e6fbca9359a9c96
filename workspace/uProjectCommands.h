#pragma once

// The project commands as the main window's quick-access buttons and the run sheet's Ctrl+S and
// Ctrl+O call them: the project file's New, Open, SaveAs and Save unless tests install others;
// Install...(nullptr) puts the project file's commands back. Main thread only.
class TProjectCommandHooks {
public:
    virtual ~TProjectCommandHooks() = default;
    virtual void New() {}
    virtual void Open() {}
    virtual void SaveAs() {}
    virtual void Save() {}
};

void InstallProjectCommandHooks(TProjectCommandHooks* hooks);
TProjectCommandHooks& ProjectCommands();
