/*
 * Holds the dialogs that EditDialogs returns, the platform's by default, and shows an open-file
 * dialog through Qt's file dialog, parented to DialogParent.
 */
#include "editing/uEditDialogs.h"

#include "platform/uDialogParent.h"

#include <QFileDialog>

namespace {

TEditDialogs platformDialogs;
// Starts at the platform dialogs, so EditDialogs has an object even before any install.
TEditDialogs* installedDialogs = &platformDialogs;

} // namespace

std::string TEditDialogs::ChooseOpenFile(const std::string& title, const std::string& folder,
                                         const std::string& filter) {
    // A cancelled dialog gives an empty QString, so an empty std::string comes back.
    return QFileDialog::getOpenFileName(DialogParent(), QString::fromStdString(title),
                                        QString::fromStdString(folder), QString::fromStdString(filter))
        .toStdString();
}

void InstallEditDialogs(TEditDialogs* dialogs) {
    // The installed object is not deleted here; the caller keeps it alive while it is installed.
    installedDialogs = dialogs ? dialogs : &platformDialogs;
}

TEditDialogs& EditDialogs() {
    return *installedDialogs;
}
