#include "instruments/uPictureSlot.h"

#include "instruments/uBuiltinPictures.h"
#include "persistence/uFileHandling.h"
#include "platform/uPictureFile.h"

#include <QPainter>

TPictureSlot::TPictureSlot(std::string builtinName) : builtinName(std::move(builtinName)) {}

bool TPictureSlot::SetFile(const std::string& name) {
    file = name;
    return Load();
}

bool TPictureSlot::Load() {
    if (file.empty()) {
        picture = BuiltinPicture(builtinName);
        loadError.clear();
        return true;
    }
    QString why;
    QImage read = ReadPictureFile(QString::fromStdString(TFileHandling::FindFile(file)), &why);
    if (read.isNull()) {
        loadError = why;
        return false;
    }
    picture = read.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    loadError.clear();
    return true;
}

TPictureControl::TPictureControl(QWidget* parent, std::string builtinName)
    : QWidget(parent), slot(std::move(builtinName)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool TPictureControl::SetFile(const std::string& name) {
    const bool ok = slot.SetFile(name);
    update();
    return ok;
}

bool TPictureControl::Load() {
    const bool ok = slot.Load();
    update();
    return ok;
}

void TPictureControl::FitPicture() {
    resize(slot.Width(), slot.Height());
}

void TPictureControl::paintEvent(QPaintEvent*) {
    if (slot.Picture().isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, slot.Picture());
}
