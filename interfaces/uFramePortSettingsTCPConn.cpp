/*
 * Builds the TCP client's settings page and its tile. The page shows a TTCPConnection's own
 * address and port, the peer's address and port, and the reconnect check box, and writes them
 * back. Addresses and ports stay text all the way. The side list holds this computer's addresses,
 * and picking one fills in the own address. The tile joins both address and port pairs into one
 * line.
 */
#include "interfaces/uFramePortSettingsTCPConn.h"

#include "interfaces/uTCPConnectionPort.h"
#include "platform/uLocalAddresses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace uframeportsettingstcpconn {
const TResourceString spbtcpconn{"uframeportsettingstcpconn.spbtcpconn", "IP/TCP Verbindung"};
} // namespace uframeportsettingstcpconn

namespace {

const TResourceString stitle{"tframeportsettingstcpconn.label_title.caption", "TCP Verbindung"};
const TResourceString sown{"tframeportsettingstcpconn.label_own.caption", "Eigene Adresse"};
const TResourceString speer{"tframeportsettingstcpconn.label_peer.caption", "Gegenstelle"};
const TResourceString sip{"tframeportsettingstcpconn.label_ip.caption", "IP-Adresse"};
const TResourceString sport{"tframeportsettingstcpconn.label_port.caption", "Port"};
const TResourceString sreconnect{"tframeportsettingstcpconn.label_reconnect.caption", "Mehrfaches Verbinden"};
const TResourceString saktiv{"tframeportsettingstcpconn.checkboxautoreconnect.caption", "aktiv"};
const TResourceString saddresses{"tframeportsettingstcpconn.label_addresses.caption", "Eigene Adressen"};

// One row more than the other kinds: the filter block starts 40 px lower.
constexpr int SettingsHeight = 310;

} // namespace

TframePortSettingsTCPConn::TframePortSettingsTCPConn(QWidget* parent)
    : TSettingsFrame(parent, stitle, 272, &saddresses) {
    setObjectName("TframePortSettingsTCPConn");
    AddCaption(0, sown, true);
    // Rows 0 and 3 are captions; each address combo starts with only the loopback address, and any
    // other address is typed.
    ComboBoxLocalIP = AddCombo(1, sip, {"127.0.0.1"}, true);
    EditLocalPort = AddEdit(2, sport);
    AddCaption(3, speer, true);
    ComboBoxClientIP = AddCombo(4, sip, {"127.0.0.1"}, true);
    EditClientPort = AddEdit(5, sport);
    CheckBoxAutoReconnect = AddCheck(6, sreconnect, saktiv);
}

// Only the side list is refreshed; the address combos keep their one loopback item.
void TframePortSettingsTCPConn::UpdateAdresses() {
    std::vector<std::string> addresses;
    ListLocalAddresses(addresses);
    FillList(addresses);
}

void TframePortSettingsTCPConn::LoadFields(TOVPort& port) {
    const auto& client = static_cast<const TTCPConnection&>(port);
    // Ports are strings in the port, so they go into the fields as they are, with no number check.
    ComboBoxLocalIP->setEditText(QString::fromStdString(client.ip));
    EditLocalPort->setText(QString::fromStdString(client.port));
    ComboBoxClientIP->setEditText(QString::fromStdString(client.clientIp));
    EditClientPort->setText(QString::fromStdString(client.clientPort));
    CheckBoxAutoReconnect->setChecked(client.autoReconnect);
}

void TframePortSettingsTCPConn::StoreFields(TOVPort& port) {
    auto& client = static_cast<TTCPConnection&>(port);
    // Every text field goes through FieldText before it is stored; the check box is stored as a
    // plain bool.
    client.ip = FieldText(ComboBoxLocalIP->currentText());
    client.port = FieldText(EditLocalPort->text());
    client.clientIp = FieldText(ComboBoxClientIP->currentText());
    client.clientPort = FieldText(EditClientPort->text());
    client.autoReconnect = CheckBoxAutoReconnect->isChecked();
}

// A picked address always becomes the own address, never the peer's, and is stored at once.
void TframePortSettingsTCPConn::PickListedAddress(const QString& text) {
    ComboBoxLocalIP->setEditText(text);
    StorePortSettings();
}

TPBTCPConn::TPBTCPConn(TOVPort& port)
    : TPortBox(port, TPortKind::TcpConnection, uframeportsettingstcpconn::spbtcpconn, SettingsHeight) {}

void TPBTCPConn::UpdateSummary() {
    const auto& client = static_cast<const TTCPConnection&>(*Port);
    ShowSummary(QString::fromStdString(client.ip + " /" + client.port + " | " + client.clientIp + " /" +
                                       client.clientPort + " |"));
    ShowRange();
}
