/*
 * Builds the serial port's settings page and its tile. The page copies a TComPort's device, baud
 * rate, data bits, parity and stop bits into combo boxes and back. It offers the devices present
 * plus the usual /dev names. LoadFields and StoreFields map each list index to a stored value, so
 * the item order of each list must match those encodings. The tile sums up the device and the baud
 * rate.
 */
#include "interfaces/uFramePortSettingsCOMPort.h"

#include "interfaces/uComPort.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace uframeportsettingscomport {
const TResourceString spbseriell{"uframeportsettingscomport.spbseriell", "Serielle Schnittstelle"};
const TResourceString sintfparnone{"uframeportsettingscomport.sintfparnone", "Keine"};
const TResourceString sintfpareven{"uframeportsettingscomport.sintfpareven", "Gerade"};
const TResourceString sintfparodd{"uframeportsettingscomport.sintfparodd", "Ungerade"};
const TResourceString sintfparmark{"uframeportsettingscomport.sintfparmark", "Markierung"};
const TResourceString sintfparspace{"uframeportsettingscomport.sintfparspace", "Leerzeichen"};
} // namespace uframeportsettingscomport

namespace {

using namespace uframeportsettingscomport;

const TResourceString stitle{"tframeportsettingscomport.label_title.caption", "Serielle Schnittstelle"};
const TResourceString sport{"tframeportsettingscomport.label_port.caption", "Port"};
const TResourceString sbaudrate{"tframeportsettingscomport.label_baudrate.caption", "Baudrate"};
const TResourceString sdatenbit{"tframeportsettingscomport.label_databits.caption", "Datenbit"};
const TResourceString sparitaet{"tframeportsettingscomport.label_parity.caption", "Parität"};
const TResourceString sstoppbit{"tframeportsettingscomport.label_stopbits.caption", "Stoppbit"};
const TResourceString sports{"tframeportsettingscomport.label_ports.caption", "Verfügbare Schnittstellen"};

// The parity characters in the order of the parity list.
constexpr char ParityChars[] = {'N', 'E', 'O', 'M', 'S'};
constexpr int SettingsHeight = 270;

// The device names offered: the serial ports present first, then the usual serial devices of
// this system, looked up under /dev.
QStringList PortNames() {
    std::vector<std::string> present;
    TComPort::ListSerialPorts(present);
    // ListSerialPorts puts a lone "-" into an empty list; it is dropped below, so it is never
    // offered as a device.
    QStringList names;
    for (const std::string& name : present)
        if (name != "-") names << QString::fromStdString(name);
    // The bare names ttyS0 to ttyS3 come next, then ttyUSB0 to ttyUSB7 and ttyACM0 to ttyACM7.
    for (int i = 0; i < 4; ++i)
        names << QString("ttyS%1").arg(i);
    for (const char* kind : {"ttyUSB", "ttyACM"})
        for (int i = 0; i < 8; ++i)
            names << QString("%1%2").arg(kind).arg(i);
    // Keeps each name's first place, so a port present that is also one of the usual names stays
    // among the present ones.
    names.removeDuplicates();
    return names;
}

QStringList ParityWords() {
    // Built anew on each call so the words follow the current language; the order is that of
    // ParityChars.
    return {RS(sintfparnone), RS(sintfpareven), RS(sintfparodd), RS(sintfparmark), RS(sintfparspace)};
}

} // namespace

TframePortSettingsCOMPort::TframePortSettingsCOMPort(QWidget* parent)
    : TSettingsFrame(parent, stitle, 232, &sports) {
    setObjectName("TframePortSettingsCOMPort");
    ComboBoxPort = AddCombo(0, sport, PortNames(), true);
    // Port and baud rate are set through their edit text in LoadFields, and the baud rate is read
    // from its line edit in StoreFields.
    ComboBoxBaudrate = AddCombo(1, sbaudrate,
                                {"300", "600", "1200", "2400", "4800", "7200", "9600", "14400", "19200",
                                 "38400", "57600", "115200", "230400", "460800", "921600"},
                                true);
    // The item index is the data bits minus 7: "7" is index 0 and "8" is index 1.
    ComboBoxDatenbit = AddCombo(2, sdatenbit, {"7", "8"}, false);
    ComboBoxParity = AddCombo(3, sparitaet, ParityWords(), false);
    // Twice the item index is StopBits: "1" at index 0 stores 0, and "2" at index 1 stores 2.
    ComboBoxStoppbit = AddCombo(4, sstoppbit, {"1", "2"}, false);
}

void TframePortSettingsCOMPort::LangUpdate() {
    ComboBoxParity->clear();
    ComboBoxParity->addItems(ParityWords());
    // Refilling drops the selection; -1 leaves no item chosen until ShowParity picks one.
    ComboBoxParity->setCurrentIndex(-1);
    // A page that shows a port keeps showing its parity, now in the new words.
    if (CurrentPortBox && CurrentPortBox->SettingsFrame == this && CurrentPortBox->Port)
        ShowParity(static_cast<const TComPort&>(*CurrentPortBox->Port).Parity);
}

void TframePortSettingsCOMPort::ShowParity(char parity) {
    // A linear search over the five characters, e.g. 'O' is found at index 2, which selects the
    // odd item.
    const auto found = std::find(std::begin(ParityChars), std::end(ParityChars), parity);
    if (found != std::end(ParityChars)) ComboBoxParity->setCurrentIndex(int(found - std::begin(ParityChars)));
}

// Refreshes both the side list of ports present and the port combo, keeping the text the user
// sees.
void TframePortSettingsCOMPort::UpdateAdresses() {
    std::vector<std::string> ports;
    TComPort::ListSerialPorts(ports);
    FillList(ports);
    const QString shown = ComboBoxPort->currentText();
    // No change signals are sent while the combo is cleared and refilled.
    const QSignalBlocker quiet(ComboBoxPort);
    ComboBoxPort->clear();
    ComboBoxPort->addItems(PortNames());
    // Puts back the device that clear() removed from the edit text.
    ComboBoxPort->setEditText(shown);
}

void TframePortSettingsCOMPort::LoadFields(TOVPort& port) {
    auto& com = static_cast<TComPort&>(port);
    ComboBoxPort->setEditText(QString::fromStdString(com.PortName));
    ComboBoxBaudrate->setEditText(QString::number(com.BaudRate));
    // Other values leave the list as it is; e.g. 9 data bits keeps the last choice.
    if (com.DataBits == 7 || com.DataBits == 8) ComboBoxDatenbit->setCurrentIndex(com.DataBits - 7);
    ShowParity(com.Parity);
    // StopBits 0 selects "1" and 2 selects "2"; one and a half stop bits has no item.
    if (com.StopBits == 0 || com.StopBits == 2) ComboBoxStoppbit->setCurrentIndex(com.StopBits / 2);
}

void TframePortSettingsCOMPort::StoreFields(TOVPort& port) {
    auto& com = static_cast<TComPort&>(port);
    com.PortName = FieldText(ComboBoxPort->currentText());
    NumberField(ComboBoxBaudrate->lineEdit(), com.BaudRate, com.BaudRate);
    // Index -1 means no item is chosen, which keeps the stored value.
    if (ComboBoxDatenbit->currentIndex() >= 0) com.DataBits = 7 + ComboBoxDatenbit->currentIndex();
    const int parity = ComboBoxParity->currentIndex();
    // The range check keeps an index past ParityChars from being read.
    if (parity >= 0 && parity < int(std::size(ParityChars))) com.Parity = ParityChars[parity];
    if (ComboBoxStoppbit->currentIndex() >= 0) com.StopBits = 2 * ComboBoxStoppbit->currentIndex();
}

void TframePortSettingsCOMPort::PickListedAddress(const QString& text) {
    // "-" stands for "no ports present", so picking it does nothing.
    if (text == "-") return;
    ComboBoxPort->setEditText(text);
    // The pick is stored at once, as if it had been edited.
    StorePortSettings();
}

TPBCom::TPBCom(TOVPort& port) : TPortBox(port, TPortKind::Com, spbseriell, SettingsHeight) {}

void TPBCom::UpdateSummary() {
    const auto& com = static_cast<const TComPort&>(*Port);
    // E.g. "/dev/ttyUSB0 | 115200 |".
    ShowSummary(QString::fromStdString(com.PortName) + " | " + QString::number(com.BaudRate) + " |");
    ShowRange();
}
