#pragma once

#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uSettingsFrame.h"

class QComboBox;
class QLineEdit;

namespace uframeportsettingstcpserv {
extern const TResourceString spbtcpserv;
} // namespace uframeportsettingstcpserv

// The TCP server's settings: the own address and port it listens on, beside the list of this
// computer's addresses.
class TframePortSettingsTCPServ final : public TSettingsFrame {
public:
    explicit TframePortSettingsTCPServ(QWidget* parent);

    void UpdateAdresses() override;

    QComboBox* ComboBoxLocalIP;
    QLineEdit* EditLocalPort;

protected:
    void LoadFields(TOVPort& port) override;
    void StoreFields(TOVPort& port) override;
    void PickListedAddress(const QString& text) override;
};

// A TCP server's tile: "own /port | ".
class TPBTCPServ final : public TPortBox {
public:
    explicit TPBTCPServ(TOVPort& port);
    void UpdateSummary() override;
};
