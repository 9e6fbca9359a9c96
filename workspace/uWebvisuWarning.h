#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QPlainTextEdit;
class TEmbeddedModalFormItem;

// The network-security notice shown before a web visualisation interface is added.
class TDlgWebvisuWarning : public QWidget {
public:
    explicit TDlgWebvisuWarning(QWidget* owner);
    ~TDlgWebvisuWarning() override;

    QLabel* Label1;
    QPlainTextEdit* Memo1;
    // Its embedded dialog: OK only, titled with the form's caption.
    std::unique_ptr<TEmbeddedModalFormItem> Item;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// Start-up: the notice, owned by the main window, and its item; the web visualisation port asks
// the main window through it from now on.
void CreateWebvisuWarning();

// The notice before a web visualisation interface is added, with OK only: true when it was
// closed with OK.
bool ShowWebvisuWarning();
// The notice before a loaded web visualisation interface first serves in this run: OK (true)
// lets it serve, Cancel connects without it.
bool ConfirmWebvisuServing();

extern TDlgWebvisuWarning* DlgWebvisuWarning;
