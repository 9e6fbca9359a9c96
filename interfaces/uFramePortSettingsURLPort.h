#pragma once

#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uSettingsFrame.h"

class QComboBox;
class QLineEdit;

namespace uframeportsettingsurlport {
extern const TResourceString spburl;
} // namespace uframeportsettingsurlport

// The HTTP polling port's settings: the address, the time-out of each request, and the optional
// user name and password. The password is never shown, and neither is a user:password@ part of
// the address.
class TframePortSettingsURLPort final : public TSettingsFrame {
public:
    explicit TframePortSettingsURLPort(QWidget* parent);

    QLineEdit* EditBoxURL;
    QComboBox* ComboBoxTimeout;
    QLineEdit* EditBoxUser;
    QLineEdit* EditBoxPasswort;

protected:
    void LoadFields(TOVPort& port) override;
    // The address is taken only when it was changed, keeping the stored user part while scheme,
    // host and port stay the same and the typed address brings no user part of its own.
    void StoreFields(TOVPort& port) override;
};

// An HTTP polling port's tile: its address without a user part.
class TPBURL final : public TPortBox {
public:
    explicit TPBURL(TOVPort& port);
    void UpdateSummary() override;
};
