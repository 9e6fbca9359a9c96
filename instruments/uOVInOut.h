#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"

#include <QRect>
#include <atomic>
#include <string>

class TPaintedLabel;
class QResizeEvent;

// The forwarding element: computes its input expression whenever a value arrives and sends the
// result on its output channel at once, on the thread that delivered the value. A forward whose
// output channel was already notified in the forwarding chain in progress is stopped.
class TOVInOut : public TOVElement {
public:
    explicit TOVInOut(QWidget* owner);
    ~TOVInOut() override;

    // A new forwarding element on the current sheet, shown; null while there is no sheet.
    static TOVInOut* ElemCreate();
    // Declares the section "OVINOUT".
    static void DefineRecord();

    // Both forward the value (under Terminal->ValuesLock, on the delivering thread).
    using TOVElement::SetValue;
    void SetValue(double x) override;
    void SetValue(const std::string& s) override;
    void ResetValue() override {}
    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::InOut); }
    void ShowCompileState() override;

    // The input expression is the element's own source; the output channel is its output
    // element's source.
    const std::string& GetInSource() const { return GetSource(); }
    void SetInSource(const std::string& s) { SetSource(s); }
    const std::string& GetOutSource() const;
    void SetOutSource(const std::string& s);
    bool GetShowDenom() const { return showDenom; }
    void SetShowDenom(bool on);
    bool GetShowAnim() const { return showAnim.load(std::memory_order_relaxed); }
    void SetShowAnim(bool on);

    // The hidden element that holds the output channel.
    TOVElement& OutputElement() const { return *outputElement; }
    TPaintedLabel& NameLabel() const { return *nameLabel; }
    TPaintedLabel& InLabel() const { return *inLabel; }
    TPaintedLabel& OutLabel() const { return *outLabel; }
    QRect PictureRect() const { return pictureRect; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // sendable is false for a value the channel store would refuse.
    template <class Store, class Send> void ForwardValue(Store store, Send send, bool sendable);
    void LayOut();

    static inline TFLSet* section = nullptr;

    TOVElement* outputElement;
    TPaintedLabel* nameLabel;
    TPaintedLabel* inLabel;
    TPaintedLabel* outLabel;
    QRect pictureRect;
    bool showDenom = true;
    std::atomic<bool> showAnim{false};
    // Mirrors isVisible() for the receive threads: the element and its sheet are shown.
    std::atomic<bool> onScreen{false};
};
