#pragma once

#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uSettingsFrame.h"

class QComboBox;
class QLineEdit;

namespace uframeportsettingswebvisu {
extern const TResourceString spbwebvisu;
} // namespace uframeportsettingswebvisu

// The web visualisation's settings: the address and port the server binds to, and the browsers'
// refresh interval and time-out in seconds with the user's decimal mark. It edits the
// TWebVisuSettings of the selected port (uWebVisuSettings.h). No channel filter.
class TframePortSettingsWebVisu final : public TSettingsFrame {
public:
    explicit TframePortSettingsWebVisu(QWidget* parent);

    QComboBox* ComboBoxLocalIP;
    QLineEdit* EditLocalPort;
    QLineEdit* EditUpdateRate;
    QLineEdit* EditUpdateTimeout;

protected:
    void LoadFields(TOVPort& port) override;
    // Each number of seconds is kept inside its range (a text that is no number counts as 0)
    // and shown as it was taken.
    void StoreFields(TOVPort& port) override;
};

// A web visualisation port's tile: "own /port | ", without a filter range.
class TPBWebVisu final : public TPortBox {
public:
    explicit TPBWebVisu(TOVPort& port);
    void UpdateSummary() override;
};
