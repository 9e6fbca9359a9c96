#pragma once

#include <QWidget>

class TElementMessage;

// The edit-mode key handler: it sees every key of the run sheet first and consumes one by
// setting it to 0.
using TKeyHook = void (*)(int& key, Qt::KeyboardModifiers shift);

// The host of all sheets and of the sheet tab row, filling the main window's client panel.
// It sees every key pressed in it or in its children before they do (key preview), and it
// receives the window messages that other threads post for instruments
// (instruments/uElementMessages.h). Main thread only.
class TRunSheet : public QWidget {
public:
    // Becomes the target of the instruments' messages.
    explicit TRunSheet(QWidget* parent = nullptr);
    ~TRunSheet() override;

    TKeyHook KeyHook = nullptr;

    // The key hook first; then Ctrl+S saves and Ctrl+O opens the project, unless the hook
    // consumed the key. Returns whether the key was consumed: by the hook, or by saving or
    // opening, so that a key is acted on once.
    bool FormKeyDown(int& key, Qt::KeyboardModifiers shift);

    // Defer layout and painting while a project loads; nested calls count.
    void BeginUpdate();
    void EndUpdate();

    // MsgStartAnim: a send animation on the element, only when it lies on the shown sheet.
    void AnimMessage(const TElementMessage& message);
    // MsgSetOutput: the element's SetOutput with the posted value.
    void SetOutputMessage(const TElementMessage& message);

protected:
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int updateCount = 0;
    // The key press being passed up from a child to its parents, so it is seen only once.
    struct TPreviewedKey {
        const QEvent* event = nullptr;
        quint64 timestamp = 0;
        int key = 0;
        const QWidget* at = nullptr;
    };
    TPreviewedKey previewed;
};

// The run sheet, created by GlobalInit.
extern TRunSheet* RunSheet;
