#pragma once

#include "platform/uResourceStrings.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPlainTextEdit;
class TEmbeddedModalFormItem;
class TRunningCheetah;

namespace uabout {

extern const TResourceString saboutorvelan;
extern const TResourceString saboutversion;
extern const TResourceString saboutdate;

} // namespace uabout

// The about dialog: the product name, the version and date, and the running cheetah, which runs
// while the dialog is shown.
class TFormAbout : public QWidget {
public:
    explicit TFormAbout(QWidget* owner);
    ~TFormAbout() override;

    // The version and date lines in the current language.
    void FillVersionTexts();

    QLabel* Label1;
    QPlainTextEdit* MemoVersion;
    TRunningCheetah* RunningCheetah1;
    // Its embedded dialog: OK only, with a title bar.
    std::unique_ptr<TEmbeddedModalFormItem> Item;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// The about form, made at start-up.
extern TFormAbout* FormAbout;
