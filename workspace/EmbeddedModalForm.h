#pragma once

#include "platform/uColors.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class TEmbeddedModalFormManager;
class TShape;

// One dialog of the manager: its form, which buttons it shows and their captions, and its title.
// The item does not own the form; the form becomes a hidden child of the manager's host.
class TEmbeddedModalFormItem {
public:
    // Null, after an error message, when the manager or the form is missing.
    static std::unique_ptr<TEmbeddedModalFormItem> Create(TEmbeddedModalFormManager* manager, QWidget* form);

    // Shows the dialog and runs the local loop until OK (true), Cancel, Escape, a click beside
    // the box or the main window's close (false).
    bool ShowModal();
    // Shows the dialog without waiting; Close takes it away again.
    void Show();
    void Close();

    QWidget* Form() const { return form; }
    TEmbeddedModalFormManager* Manager() const { return manager; }
    // The size the form was designed with; the box is laid out for it.
    QSize DesignSize() const { return designSize; }

    bool ShowOK = true;
    bool ShowCancel = false;
    bool ShowTitleBar = false;
    QString OKCaption = QStringLiteral("OK");
    QString CancelCaption = QStringLiteral("Close");
    // Empty: the form's caption.
    QString Title;

private:
    friend class TEmbeddedModalFormManager;
    TEmbeddedModalFormItem(TEmbeddedModalFormManager* manager, QWidget* form);

    TEmbeddedModalFormManager* manager;
    QWidget* form;
    QSize designSize;
};

// Shows the program's dialogs inside the main window: over a lightened snapshot of the window,
// the dialog's form in a white box with a title bar above and a button bar below. A modal dialog
// runs a local loop (process events, then sleep 10 ms), so timers, interfaces and the heartbeat go
// on. A dialog opened while another is shown lies above it; each modal dialog keeps its own result,
// and the one below comes back when the upper one ends. Closing the main window ends every modal
// dialog with false and then closes as usual; once the program closes, no modal dialog waits any
// more. A modal dialog first brings a hidden (tray) or minimised main window back. Main thread only.
class TEmbeddedModalFormManager : public QWidget {
public:
    // Covers the owner, the main window, which must be a top-level window.
    explicit TEmbeddedModalFormManager(QWidget* owner);
    ~TEmbeddedModalFormManager() override;

    // The colour of the title bar and of the button bar.
    void SetBarColor(TColor color);

    // A modal box with the text (carriage returns break lines) and an OK button.
    void ShowMessageBox(const QString& title, const QString& text);
    // The same with two buttons; true for the first. Escape, a click beside the box and the
    // window's close answer with the second.
    bool ShowQuestionBox(const QString& title, const QString& text, const QString& yes, const QString& no);
    // The same with three buttons, the third the careful answer (Enter, Escape, a click beside
    // the box and the window's close give it).
    enum class TChoice { First, Second, Third };
    TChoice ShowChoiceBox(const QString& title, const QString& text, const QString& first,
                          const QString& second, const QString& third);

    // Ends the uppermost dialog: a modal one with false (its caller takes it away), a shown one at once.
    void CloseCurrent();

    // The item on the screen; null while nothing is shown.
    TEmbeddedModalFormItem* CurrentItem() const;
    // The item of the message boxes.
    TEmbeddedModalFormItem* MessageItem() const { return messageItem.get(); }
    // How many modal loops run (nested dialogs run one each).
    int ModalDepth() const;

    // The window's look behind a dialog: each 16-bit channel c becomes
    // $7FFF + (6 c + the two other channels) div 16, so white stays white and black turns grey.
    static QImage Lighten(const QImage& image);

    QWidget* Snapshot;
    TShape* Frame;
    QWidget* TitleBar;
    QLabel* TitleLabel;
    QScrollArea* Host;
    QWidget* MessagePanel;
    QPlainTextEdit* MessageMemo;
    QWidget* ButtonBar;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    // The middle button of a choice of three.
    QPushButton* OtherButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TEmbeddedModalFormItem;

    // One shown dialog; the last one is on the screen.
    struct TLayer {
        TEmbeddedModalFormItem* Item = nullptr;
        QImage Picture;
        QString Title;
        QString Text;
        // A question box's two captions; empty for a message box.
        QString Yes;
        QString No;
        // A choice's middle caption; empty for two buttons.
        QString Other;
        bool Modal = false;
        bool Done = true;
        bool Result = false;
        bool OtherChosen = false;
        QPointer<QWidget> FocusBefore;
    };

    void Show(TEmbeddedModalFormItem* item);
    bool ShowModal(TEmbeddedModalFormItem* item);
    void Close(TEmbeddedModalFormItem* item);
    // A modal layer first brings the main window back on the screen.
    TLayer& Push(TEmbeddedModalFormItem* item, bool modal);
    void Remove(const TLayer* layer);
    void RunModal(TLayer& layer);
    QImage TakeSnapshot();
    // Puts the uppermost layer on the screen, or hides everything when there is none.
    void Present();
    void HideAll();
    void Layout(int w, int h);
    void LayoutMessage(const QString& text);
    void ApplyItem(const TEmbeddedModalFormItem& item);
    void End(bool result);
    void EndWithOther();
    TChoice Ask(const QString& title, const QString& text, const QString& yes, const QString& other,
                const QString& no);
    void EndAllModal();

    QWidget* owner;
    QWidget* hostContent;
    std::unique_ptr<TEmbeddedModalFormItem> messageItem;
    std::vector<std::unique_ptr<TLayer>> layers;
    QString otherCaption;
    bool filteringKeys = false;
};

// The one manager, made at start-up over the main window.
extern TEmbeddedModalFormManager* EmbeddedModalFormManager;
