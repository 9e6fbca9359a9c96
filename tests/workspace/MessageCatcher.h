#pragma once

#include "workspace/EmbeddedModalForm.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <vector>

// Closes every embedded message box that opens while it lives and keeps its title and text.
struct MessageCatcher {
    std::vector<QString> titles;
    std::vector<QString> texts;
    QTimer timer;
    MessageCatcher() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            TEmbeddedModalFormManager* manager = EmbeddedModalFormManager;
            if (!manager || manager->CurrentItem() != manager->MessageItem()) return;
            titles.push_back(manager->TitleLabel->text());
            texts.push_back(manager->MessageMemo->toPlainText());
            manager->OKButton->click();
        });
        timer.start(10);
    }
};
