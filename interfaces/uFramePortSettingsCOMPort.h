#pragma once

#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uSettingsFrame.h"

class QComboBox;

namespace uframeportsettingscomport {
extern const TResourceString spbseriell;
extern const TResourceString sintfparnone;
extern const TResourceString sintfpareven;
extern const TResourceString sintfparodd;
extern const TResourceString sintfparmark;
extern const TResourceString sintfparspace;
} // namespace uframeportsettingscomport

// The serial port's settings: device, baud rate, data bits, parity and stop bits, beside the
// list of the serial ports present.
class TframePortSettingsCOMPort final : public TSettingsFrame {
public:
    explicit TframePortSettingsCOMPort(QWidget* parent);

    // The parity list anew in the current language, showing the parity of the port on the page.
    void LangUpdate() override;
    void UpdateAdresses() override;

    QComboBox* ComboBoxPort;
    QComboBox* ComboBoxBaudrate;
    QComboBox* ComboBoxDatenbit;
    QComboBox* ComboBoxParity;
    QComboBox* ComboBoxStoppbit;

protected:
    void LoadFields(TOVPort& port) override;
    void StoreFields(TOVPort& port) override;
    void PickListedAddress(const QString& text) override;

private:
    // The list's item for the parity character; other characters leave the list as it is.
    void ShowParity(char parity);
};

// A serial port's tile: "device | baud rate |".
class TPBCom final : public TPortBox {
public:
    explicit TPBCom(TOVPort& port);
    void UpdateSummary() override;
};
