#include "interfaces/uFramePortSettingsTCPServ.h"

#include "interfaces/uTCPServerPort.h"
#include "platform/uLocalAddresses.h"

#include <QComboBox>
#include <QLineEdit>

namespace uframeportsettingstcpserv {
const TResourceString spbtcpserv{"uframeportsettingstcpserv.spbtcpserv", "IP/TCP Server"};
} // namespace uframeportsettingstcpserv

namespace {

const TResourceString stitle{"tframeportsettingstcpserv.label_title.caption", "TCP Server"};
const TResourceString sown{"tframeportsettingstcpserv.label_own.caption", "Eigene Adresse"};
const TResourceString sip{"tframeportsettingstcpserv.label_ip.caption", "IP-Adresse"};
const TResourceString sport{"tframeportsettingstcpserv.label_port.caption", "Port"};
const TResourceString saddresses{"tframeportsettingstcpserv.label_addresses.caption", "Eigene Adressen"};

constexpr int SettingsHeight = 270;

} // namespace

TframePortSettingsTCPServ::TframePortSettingsTCPServ(QWidget* parent)
    : TSettingsFrame(parent, stitle, 232, &saddresses) {
    setObjectName("TframePortSettingsTCPServ");
    AddCaption(0, sown, true);
    ComboBoxLocalIP = AddCombo(1, sip, {"0.0.0.0"}, true);
    EditLocalPort = AddEdit(2, sport);
}

// Refreshes only the side list; the address combo keeps its one item.
void TframePortSettingsTCPServ::UpdateAdresses() {
    std::vector<std::string> addresses;
    ListLocalAddresses(addresses);
    FillList(addresses);
}

void TframePortSettingsTCPServ::LoadFields(TOVPort& port) {
    const auto& server = static_cast<const TTCPServer&>(port);
    ComboBoxLocalIP->setEditText(QString::fromStdString(server.ip));
    EditLocalPort->setText(QString::fromStdString(server.port));
}

void TframePortSettingsTCPServ::StoreFields(TOVPort& port) {
    auto& server = static_cast<TTCPServer&>(port);
    server.ip = FieldText(ComboBoxLocalIP->currentText());
    server.port = FieldText(EditLocalPort->text());
}

// The picked address becomes the listening address and is stored at once.
void TframePortSettingsTCPServ::PickListedAddress(const QString& text) {
    ComboBoxLocalIP->setEditText(text);
    StorePortSettings();
}

TPBTCPServ::TPBTCPServ(TOVPort& port)
    : TPortBox(port, TPortKind::TcpServer, uframeportsettingstcpserv::spbtcpserv, SettingsHeight) {}

void TPBTCPServ::UpdateSummary() {
    const auto& server = static_cast<const TTCPServer&>(*Port);
    ShowSummary(QString::fromStdString(server.ip + " /" + server.port + " | "));
    ShowRange();
}
