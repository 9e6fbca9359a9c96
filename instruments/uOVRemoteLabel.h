#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uFont.h"

#include <string>

class TPaintedLabel;
class QResizeEvent;

// Shows the text that arrives on one channel, centred and word-wrapped, with a start text until
// the first text arrives. Keeps only the last text; the heartbeat draws it.
class TOVRemoteLabel : public TOVElement {
public:
    explicit TOVRemoteLabel(QWidget* owner);

    // A new remote label on the current sheet, shown; null while there is no sheet.
    static TOVRemoteLabel* ElemCreate();
    // Declares the section "OVREMOTELABEL".
    static void DefineRecord();

    void UpdateDisplay() override;
    bool ShowsLatestValueOnly() const override { return true; }
    void ResetValue() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::RemoteLabel); }

    // The start text; shown at once, the text value stays.
    const std::string& GetInitText() const { return initText; }
    void SetInitText(const std::string& s);
    TFontData GetFont() const;
    void SetFont(const TFontData& f);

    TPaintedLabel& Label() const { return *label; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static inline TFLSet* section = nullptr;

    TPaintedLabel* label;
    std::string initText;
};
