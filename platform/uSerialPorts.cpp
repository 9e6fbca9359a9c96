/*
 * Collects the port names Qt's QSerialPortInfo reports as available, in the order it lists them.
 */
#include "platform/uSerialPorts.h"

#include <QSerialPortInfo>

std::vector<std::string> PresentSerialPorts() {
    std::vector<std::string> names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names.push_back(info.portName().toStdString());
    return names;
}
