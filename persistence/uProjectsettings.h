#pragma once

#include "persistence/uPersistent.h"
#include "platform/uColors.h"
#include "platform/uFont.h"

#include <string>

// The console's settings that a project keeps. The console view installs an implementation
// that acts on itself; until then the values are kept here with the console's defaults.
class TConsoleSettings {
public:
    static constexpr TColor DefaultTextColor = 0x00ECFFFF;
    static constexpr TColor DefaultBackColor = 0x00474747;

    virtual ~TConsoleSettings() = default;
    // The console view takes channel-0 text.
    virtual bool GetActive() const { return active; }
    virtual void SetActive(bool on) { active = on; }
    // Console text goes to the record file.
    virtual bool GetRecording() const { return recording; }
    virtual void SetRecording(bool on) { recording = on; }
    // As stored: relative to the project folder when the file lies in it.
    virtual std::string GetRecordFile() const { return recordFile; }
    virtual void SetRecordFile(const std::string& name) { recordFile = name; }
    virtual TFontData GetFont() const { return font; }
    virtual void SetFont(const TFontData& value) { font = value; }
    virtual TColor GetBackColor() const { return backColor; }
    virtual void SetBackColor(TColor c) { backColor = c; }

private:
    bool active = false;
    bool recording = false;
    std::string recordFile = "ConsoleLog.txt";
    TFontData font{"Lucida Console", 13, DefaultTextColor};
    TColor backColor = DefaultBackColor;
};

// Installs the console's settings (null: the kept values again).
void InstallConsoleSettings(TConsoleSettings* settings);
TConsoleSettings& ConsoleSettings();

// The project's general section "OVGENERAL": the compile-state display and the console's
// settings. It has no values of its own; its keys read and write the live objects, so a new
// project leaves them as they are. Main thread only.
class TProjectGeneralSettings : public TPersistent {
public:
    // Declares the section.
    static void DefineSet();

    // Always "V1.8"; a loaded version changes nothing.
    std::string GetVersion() const;
    void SetVersion(const std::string&) {}
    bool GetShowCompileState() const;
    void SetShowCompileState(bool on);
    bool GetConsoleActive() const;
    void SetConsoleActive(bool on);
    bool GetConsoleRecActive() const;
    void SetConsoleRecActive(bool on);
    std::string GetConsoleRecFile() const;
    void SetConsoleRecFile(const std::string& name);
    TFontData GetConsoleFont() const;
    void SetConsoleFont(const TFontData& font);
    TColor GetConsoleBackColor() const;
    void SetConsoleBackColor(TColor c);
};

// Start-up: creates the general settings object and declares its section.
void CreateProjectSettings();
// The object, once created.
TProjectGeneralSettings* ProjectGeneralSettings();
