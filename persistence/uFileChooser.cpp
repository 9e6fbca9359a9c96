/*
 * Provides the default project-file dialogs and the slot through which another chooser replaces
 * them. Both commands share one dialog filtered to *.visu files: the save form accepts any name
 * and appends "visu" when none is given, while the open form accepts only existing files.
 */
#include "persistence/uFileChooser.h"

#include "platform/uDialogParent.h"
#include "platform/uResourceStrings.h"

#include <QApplication>
#include <QFileDialog>

namespace {

TFileChooser defaultChooser;
TFileChooser* installedChooser = &defaultChooser;

const TResourceString sprojektfilter{"ufilechooser.sprojektfilter", "Orvelan Projekt"};

std::string Choose(const std::string& title, const std::string& folder, bool save) {
    // Without a widget application no dialog can be shown, so the call answers as if cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
    QFileDialog dialog(DialogParent(), QString::fromStdString(title), QString::fromStdString(folder),
                       RS(sprojektfilter) + QStringLiteral(" (*.visu)"));
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("visu"));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // A rejected dialog and an accepted one with no file both give the empty text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

} // namespace

std::string TFileChooser::ChooseOpen(const std::string& title, const std::string& folder) {
    return Choose(title, folder, false);
}

std::string TFileChooser::ChooseSave(const std::string& title, const std::string& folder) {
    return Choose(title, folder, true);
}

void InstallFileChooser(TFileChooser* chooser) {
    // Null restores the default, so FileChooser never returns a dangling reference once a test
    // chooser is uninstalled this way.
    installedChooser = chooser ? chooser : &defaultChooser;
}

TFileChooser& FileChooser() {
    return *installedChooser;
}
