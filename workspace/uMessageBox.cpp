#include "workspace/uMessageBox.h"

#include "workspace/uMain.h"

#include <QMessageBox>

void ShowMessageBox(const QString& title, const QString& text) {
    // Stored texts break their lines with a carriage return, which plain text does not show.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QMessageBox::NoIcon, title, shown, QMessageBox::Ok, MainForm);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
