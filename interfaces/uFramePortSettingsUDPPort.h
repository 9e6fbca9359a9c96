#pragma once

#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uSettingsFrame.h"

class QComboBox;
class QLineEdit;

namespace uframeportsettingsudpport {
extern const TResourceString spbudp;
} // namespace uframeportsettingsudpport

// The UDP port's settings: own address and port, the peer's address and port, beside the list
// of this computer's addresses.
class TframePortSettingsUDPPort final : public TSettingsFrame {
public:
    explicit TframePortSettingsUDPPort(QWidget* parent);

    void UpdateAdresses() override;

    QComboBox* ComboBoxLocalIP;
    QLineEdit* EditLocalPort;
    QComboBox* ComboBoxClientIP;
    QLineEdit* EditClientPort;

protected:
    void LoadFields(TOVPort& port) override;
    void StoreFields(TOVPort& port) override;
    void PickListedAddress(const QString& text) override;
};

// A UDP port's tile: "own /port | peer /port |".
class TPBUDP final : public TPortBox {
public:
    explicit TPBUDP(TOVPort& port);
    void UpdateSummary() override;
};
