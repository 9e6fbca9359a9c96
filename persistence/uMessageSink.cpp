/*
 * Routes the program's messages and yes-or-no questions to one installed TMessageSink. The default
 * shows them in a modal box over DialogParent, or prints them on the error output when no widget
 * application runs.
 */
#include "persistence/uMessageSink.h"

#include "platform/uDialogParent.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace {

TMessageSink defaultSink;
// Starts at the default, and InstallMessageSink maps null back to it, so MessageSink never
// dereferences null.
TMessageSink* installedSink = &defaultSink;

} // namespace

void TMessageSink::ShowMessage(const std::string& text) {
    // Without widgets (a console run) the text goes to the error output.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Orvelan"), QString::fromStdString(text),
                    QMessageBox::Ok, DialogParent());
    box.exec();
}

bool TMessageSink::Confirm(const std::string& question) {
    // A console run cannot answer, so the question counts as no.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s\n", question.c_str());
        return false;
    }
    return QMessageBox::question(DialogParent(), QStringLiteral("Orvelan"),
                                 QString::fromStdString(question)) == QMessageBox::Yes;
}

void InstallMessageSink(TMessageSink* sink) {
    installedSink = sink ? sink : &defaultSink;
}

TMessageSink& MessageSink() {
    return *installedSink;
}
