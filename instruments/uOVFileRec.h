#pragma once

#include "channels/uBuffer.h"
#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "instruments/uTimeStamp.h"
#include "persistence/uRecordFile.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

class TPaintedLabel;
class QResizeEvent;

// The file recorder: while connected, writes one line per value of its first channel to a text
// file, holding the latest values of up to ten channels, optionally numbered and time-stamped.
// The first connect after creation, loading or a value reset rewrites the file; later connects
// append to it.
//
// Threads: rows are captured on the thread that delivered channel 1's value (under
// Terminal->ValuesLock) into the row buffer; the main thread writes them at the heartbeat and
// alone touches the file.
class TOVFileRec : public TOVElement {
public:
    static constexpr int MaxChannels = 10;
    static constexpr int RowCapacity = 10;
    static constexpr int MaxRows = 100;

    explicit TOVFileRec(QWidget* owner);
    ~TOVFileRec() override;

    // A new recorder on the current sheet, shown; null while there is no sheet.
    static TOVFileRec* ElemCreate();
    // Declares the section "OVFILEREC".
    static void DefineRecord();

    using TOVElement::SetValue;
    void SetValue(double x) override;
    void SetValue(const std::string& s) override;
    // Writes the captured rows.
    void UpdateDisplay() override;
    // The next connect rewrites the file.
    void ResetValue() override;
    // Asks before the rewrite of an existing file that needs the user's consent.
    void AskBeforeStreamStart() override;
    void StreamStart() override;
    void StreamStop() override;
    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    void ShowCompileState() override;
    void HideCompileState() override;
    // A fault on show takes the new language.
    void LanguageUpdate() override;
    // Compiled: the own source compiled and every further channel compiled or is empty.
    void CompileFinished() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::FileRec); }

    std::int32_t GetChannelQty() const;
    void SetChannelQty(std::int32_t n);
    // The source of channel TFileLoad::CurrentItemIndex (2..10).
    std::string GetChannelSource() const;
    void SetChannelSource(const std::string& s);
    bool GetShowDenom() const { return showDenom; }
    void SetShowDenom(bool on);
    bool GetShowSource() const { return showSource; }
    void SetShowSource(bool on);
    const std::string& GetFile() const { return fileName; }
    void SetFile(const std::string& name);
    bool GetOrdinal() const { return ordinal; }
    void SetOrdinal(bool on);
    bool GetTimestamp() const { return timestamp; }
    void SetTimestamp(bool on);
    std::int32_t GetTimeMode() const { return timeMode; }
    void SetTimeMode(std::int32_t mode);
    bool GetWriteBuffered() const { return writeBuffered; }
    void SetWriteBuffered(bool on);
    bool GetCsvFile() const { return csvFile; }
    void SetCsvFile(bool on);

    // Channel n, 1..10; channel 1 is the recorder itself.
    TOVElement& Channel(int n) const;
    // The file of the last start, and whether it is open.
    const std::string& FullFileName() const { return fullFileName; }
    bool FileOpen() const { return file.IsOpen(); }
    // Why the last start records nothing (empty when it does).
    const TLangText& Fault() const { return fault; }
    TPaintedLabel& NameLabel() const { return *nameLabel; }
    TPaintedLabel& FileLabel() const { return *fileLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CaptureRow();
    void WriteRows();
    // The file the recorder writes: a relative name taken in the project folder.
    std::string FileToRecord() const;
    // Opens the file by the record-file rule, trying twice; records the fault when both fail
    // or the user did not consent to emptying it.
    TRecordOpen OpenFile(bool rewrite);
    // After writing: a failed write (the file is then closed) shows its fault; false then.
    bool CheckWrite();
    void ShowFault(const TLangText& reason);
    // The fault in place of the file name, and as the tool tip.
    void ShowFaultText();
    // The user did not consent to emptying the file: nothing is recorded until the next start.
    void ShowRefused();
    void ClearFault();
    void CloseFile();

    static inline TFLSet* section = nullptr;
    static inline TFLEintrag* channelKeys[MaxChannels + 1] = {};

    std::array<TOVElement*, MaxChannels + 1> channels{}; // 2..10 are the hidden elements
    TPaintedLabel* nameLabel;
    TPaintedLabel* fileLabel;
    std::int32_t channelQty = 1;
    std::string fileName = "record.dat";
    std::string fullFileName;
    bool ordinal = true;
    bool timestamp = false;
    std::int32_t timeMode = tmRelative;
    bool writeBuffered = true;
    bool csvFile = false;
    bool showDenom = true;
    bool showSource = true;

    TKombiArrayExtendBuffer rows{RowCapacity};
    TRecordFile file;
    std::string identity; // of the open file
    TLangText fault;
    // The file whose rewrite the user refused before this connect's ports opened.
    std::string refusedFile;
    bool started = false;
    std::int32_t runningNumber = 0;
    std::atomic<std::uint64_t> startTick{0};
    std::uint64_t elapsed = 0;
};
