#pragma once

#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uSettingsFrame.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace uframeportsettingstcpconn {
extern const TResourceString spbtcpconn;
} // namespace uframeportsettingstcpconn

// The TCP client's settings: own address and port, the peer's address and port, and automatic
// reconnecting, beside the list of this computer's addresses.
class TframePortSettingsTCPConn final : public TSettingsFrame {
public:
    explicit TframePortSettingsTCPConn(QWidget* parent);

    void UpdateAdresses() override;

    QComboBox* ComboBoxLocalIP;
    QLineEdit* EditLocalPort;
    QComboBox* ComboBoxClientIP;
    QLineEdit* EditClientPort;
    QCheckBox* CheckBoxAutoReconnect;

protected:
    void LoadFields(TOVPort& port) override;
    void StoreFields(TOVPort& port) override;
    void PickListedAddress(const QString& text) override;
};

// A TCP client's tile: "own /port | peer /port |".
class TPBTCPConn final : public TPortBox {
public:
    explicit TPBTCPConn(TOVPort& port);
    void UpdateSummary() override;
};
