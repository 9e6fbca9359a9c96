#pragma once

// The project commands as the main window's quick-access buttons and the run sheet's Ctrl+S and
// Ctrl+O call them. The project-file module implements them and installs them once at start-up;
// Install...(nullptr) puts the neutral behaviour back, which does nothing. Main thread only.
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
