#pragma once

#include "channels/uBuffer.h"
#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "instruments/uTimeStamp.h"
#include "platform/uFont.h"

#include <atomic>
#include <cstdint>
#include <string>

class QTextEdit;
class TPaintedLabel;
class QResizeEvent;

// The console instrument: lists the values of one channel or expression underneath each other,
// texts and numbers alike, each line optionally preceded by a running number and a time stamp
// in a second font colour. The box keeps at most the line limit; older lines go first.
//
// Threads: values are captured on the thread that delivered them (under Terminal->ValuesLock)
// into the row buffer; the main thread appends them to the box at the heartbeat.
class TOVConsole : public TOVElement {
public:
    static constexpr int RowCapacity = 10;
    static constexpr int MaxRows = 100;

    explicit TOVConsole(QWidget* owner);
    ~TOVConsole() override;

    // A new console instrument on the current sheet, shown; null while there is no sheet.
    static TOVConsole* ElemCreate();
    // Declares the section "OVCONSOLE".
    static void DefineRecord();

    using TOVElement::SetValue;
    void SetValue(double x) override;
    void SetValue(const std::string& s) override;
    // Appends the captured values to the box.
    void UpdateDisplay() override;
    // Empties the box and starts numbering and time again.
    void ResetValue() override;
    void StreamStart() override;
    void StreamStop() override;
    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::Console); }

    bool GetShowName() const { return showName; }
    void SetShowName(bool on);
    bool GetShowSource() const { return showSource; }
    void SetShowSource(bool on);
    std::int32_t GetMaxLineQty() const { return maxLineQty; }
    // At least 1; a smaller limit drops the oldest lines at once.
    void SetMaxLineQty(std::int32_t n);
    bool GetOrdinal() const { return ordinal; }
    void SetOrdinal(bool on);
    bool GetTimestamp() const { return timestamp; }
    void SetTimestamp(bool on);
    std::int32_t GetTimeMode() const { return timeMode; }
    void SetTimeMode(std::int32_t mode);
    const std::string& GetSeparator() const { return separator; }
    void SetSeparator(const std::string& s);
    TFontData GetFont() const { return font; }
    void SetFont(const TFontData& f);
    TColor GetTagColor() const { return tagColor; }
    void SetTagColor(TColor c);
    TColor GetBoxColor() const { return boxColor; }
    void SetBoxColor(TColor c);

    QTextEdit& Box() const { return *box; }
    TPaintedLabel& NameLabel() const { return *nameLabel; }
    // The box's lines, oldest first.
    std::vector<std::string> Lines() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CaptureRow();
    void AppendRows();
    void AddLine(const std::string& prefix, const std::string& value);
    void DropOldestLines(int keep);
    void ApplyBoxLook();

    static inline TFLSet* section = nullptr;

    QTextEdit* box;
    TPaintedLabel* nameLabel;
    bool showName = false;
    bool showSource = false;
    std::int32_t maxLineQty = 200;
    bool ordinal = false;
    bool timestamp = false;
    std::int32_t timeMode = tmRelative;
    std::string separator = " ";
    TFontData font;
    TColor tagColor = 0x808080;
    TColor boxColor = 0x474747;

    TKombiArrayExtendBuffer rows{RowCapacity};
    std::int32_t lineNumber = 0;
    bool started = false;
    std::atomic<std::uint64_t> startTick{0};
    std::uint64_t elapsed = 0;
};
