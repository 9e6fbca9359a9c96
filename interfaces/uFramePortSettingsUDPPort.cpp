/*
 * Builds the UDP socket's settings page and its tile. The page edits a TUDPPort's own and peer
 * address and port, all kept as text. Unlike the TCP pages, both address combos start empty. Every
 * address is typed, or, for the own one, picked from the side list of this computer's addresses.
 * The tile joins both pairs into one line.
 */
#include "interfaces/uFramePortSettingsUDPPort.h"

#include "interfaces/uUDPPort.h"
#include "platform/uLocalAddresses.h"

#include <QComboBox>
#include <QLineEdit>

namespace uframeportsettingsudpport {
const TResourceString spbudp{"uframeportsettingsudpport.spbudp", "IP/UDP Socket"};
} // namespace uframeportsettingsudpport

namespace {

const TResourceString stitle{"tframeportsettingsudpport.label_title.caption", "UDP Socket"};
const TResourceString sown{"tframeportsettingsudpport.label_own.caption", "Eigene Adresse"};
const TResourceString speer{"tframeportsettingsudpport.label_peer.caption", "Gegenstelle"};
const TResourceString sip{"tframeportsettingsudpport.label_ip.caption", "IP-Adresse"};
const TResourceString sport{"tframeportsettingsudpport.label_port.caption", "Port"};
const TResourceString saddresses{"tframeportsettingsudpport.label_addresses.caption", "Eigene Adressen"};

constexpr int SettingsHeight = 270;

} // namespace

TframePortSettingsUDPPort::TframePortSettingsUDPPort(QWidget* parent)
    : TSettingsFrame(parent, stitle, 232, &saddresses) {
    setObjectName("TframePortSettingsUDPPort");
    AddCaption(0, sown, true);
    // No items: both address combos act as plain edits until an address is typed.
    ComboBoxLocalIP = AddCombo(1, sip, {}, true);
    EditLocalPort = AddEdit(2, sport);
    AddCaption(3, speer, true);
    ComboBoxClientIP = AddCombo(4, sip, {}, true);
    EditClientPort = AddEdit(5, sport);
}

// Only the side list is refreshed; the address combos stay without items.
void TframePortSettingsUDPPort::UpdateAdresses() {
    std::vector<std::string> addresses;
    ListLocalAddresses(addresses);
    FillList(addresses);
}

void TframePortSettingsUDPPort::LoadFields(TOVPort& port) {
    const auto& udp = static_cast<const TUDPPort&>(port);
    ComboBoxLocalIP->setEditText(QString::fromStdString(udp.ip));
    EditLocalPort->setText(QString::fromStdString(udp.port));
    ComboBoxClientIP->setEditText(QString::fromStdString(udp.clientIp));
    EditClientPort->setText(QString::fromStdString(udp.clientPort));
}

void TframePortSettingsUDPPort::StoreFields(TOVPort& port) {
    auto& udp = static_cast<TUDPPort&>(port);
    // The four fields are stored as text through FieldText; the page itself does not check
    // addresses or ports.
    udp.ip = FieldText(ComboBoxLocalIP->currentText());
    udp.port = FieldText(EditLocalPort->text());
    udp.clientIp = FieldText(ComboBoxClientIP->currentText());
    udp.clientPort = FieldText(EditClientPort->text());
}

// Only the own address takes a pick from the side list; the peer's address is always typed.
void TframePortSettingsUDPPort::PickListedAddress(const QString& text) {
    ComboBoxLocalIP->setEditText(text);
    StorePortSettings();
}

TPBUDP::TPBUDP(TOVPort& port)
    : TPortBox(port, TPortKind::Udp, uframeportsettingsudpport::spbudp, SettingsHeight) {}

void TPBUDP::UpdateSummary() {
    const auto& udp = static_cast<const TUDPPort&>(*Port);
    ShowSummary(QString::fromStdString(udp.ip + " /" + udp.port + " | " + udp.clientIp + " /" +
                                       udp.clientPort + " |"));
    ShowRange();
}
