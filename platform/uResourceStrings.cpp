#include "platform/uResourceStrings.h"

QString RS(const TResourceString& r) {
    return QString::fromUtf8(r.Text);
}

std::string RSUtf8(const TResourceString& r) {
    return RS(r).toStdString();
}
