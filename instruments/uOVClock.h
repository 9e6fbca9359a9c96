#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"

#include <QRect>
#include <QTimer>
#include <string>

class TPaintedLabel;
class QResizeEvent;

// The clocked output: while connected, sends the value of an expression on its output channel at
// a fixed interval. The expression is computed when it is sent, not when a channel changes.
// Main thread only.
class TOVClock : public TOVAnimElement {
public:
    static constexpr double MinInterval = 0.1;     // seconds
    static constexpr double MaxInterval = 2592000; // 30 days
    static constexpr int MaxDecimals = 20;

    explicit TOVClock(QWidget* owner);

    // A new clocked output on the current sheet, shown; null while there is no sheet.
    static TOVClock* ElemCreate();
    // Declares the section "OVCLOCK".
    static void DefineRecord();

    void ResetValue() override {}
    // Starts the timer and sends at once when the clock and its expression compiled.
    void StreamStart() override;
    void StreamStop() override;
    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::Clock); }
    void ShowCompileState() override;

    // One period: evaluate the expression, send it, show it.
    void ClockTick();

    // The expression to send is the input element's source; the output channel is the clock's
    // own source.
    const std::string& GetInSource() const;
    void SetInSource(const std::string& s);
    const std::string& GetOutSource() const { return GetSource(); }
    void SetOutSource(const std::string& s) { SetSource(s); }
    bool GetShowDenom() const { return showDenom; }
    void SetShowDenom(bool on);
    bool GetShowInSource() const { return showInSource; }
    void SetShowInSource(bool on);
    bool GetShowOutSource() const { return showOutSource; }
    void SetShowOutSource(bool on);
    // Seconds; kept within MinInterval .. MaxInterval. A running timer keeps its period until
    // the next start.
    double GetInterval() const { return interval; }
    void SetInterval(double seconds);
    // Shown values; set on the property page only, not saved.
    bool GetShowValue() const { return showValue; }
    void SetShowValue(bool on);
    std::int32_t GetDecimals() const { return decimals; }
    void SetDecimals(std::int32_t n);
    bool GetFixedDecimals() const { return fixedDecimals; }
    void SetFixedDecimals(bool on);

    // The hidden element that holds the expression.
    TOVElement& InputElement() const { return *inputElement; }
    const QTimer& Timer() const { return timer; }
    TPaintedLabel& NameLabel() const { return *nameLabel; }
    TPaintedLabel& InLabel() const { return *inLabel; }
    TPaintedLabel& ValueLabel() const { return *valueLabel; }
    TPaintedLabel& OutLabel() const { return *outLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOut();

    static inline TFLSet* section = nullptr;

    TOVElement* inputElement;
    TPaintedLabel* nameLabel;
    TPaintedLabel* inLabel;
    TPaintedLabel* valueLabel;
    TPaintedLabel* outLabel;
    QTimer timer;
    // A period longer than a Qt timer holds runs as equal parts; the clock sends after the last.
    int partsPerPeriod = 1;
    int partsDone = 0;
    double interval = 1.0;
    bool showDenom = true;
    bool showInSource = true;
    bool showOutSource = true;
    bool showValue = false;
    std::int32_t decimals = MaxDecimals;
    bool fixedDecimals = false;
    std::string lastSent;
};
