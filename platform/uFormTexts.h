#pragma once

#include "platform/uResourceStrings.h"

#include <QString>
#include <functional>

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QObject;
class QWidget;

// The form texts of the program's windows: a control shows a resource string through a setter,
// and TranslateForms sets it again after a language switch, for as long as the control lives.
// The string must live as long as the program (a constant at namespace scope). Main thread only.
void BindText(QObject* owner, const TResourceString& text, std::function<void(const QString&)> apply);

// The usual setters.
void BindCaption(QLabel* label, const TResourceString& text);
void BindCaption(QAbstractButton* button, const TResourceString& text);
void BindCaption(QAction* action, const TResourceString& text);
void BindTitle(QMenu* menu, const TResourceString& text);
void BindHint(QWidget* widget, const TResourceString& text);
void BindWindowTitle(QWidget* widget, const TResourceString& text);

// Every bound control of every living form takes its text in the current language, in the order
// the texts were bound.
void TranslateForms();
