#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

class QLabel;
class QTimer;
class TEmbeddedModalFormItem;
class TProgressSink;

// The progress dialog of loading and saving a project: a bar that fills from 0 to 100 %. Shown
// without waiting; while the bar moves it processes pending events now and then, so that it
// repaints without slowing the work down.
class TFormLoadSave : public QWidget {
public:
    explicit TFormLoadSave(QWidget* owner);
    ~TFormLoadSave() override;

    // Makes the form, owned by the main window, and its item, and installs it as the project
    // file's progress dialog.
    static void CreateDialog();

    // Counts n steps (at least 1) and makes the first.
    void Start(std::int32_t n);
    void Step();
    // The bar at p percent, limited to 0..100.
    void SetPercent(int p);
    int Percent() const { return percent; }
    // The dialog keeps its full bar for a moment, then hides; the caller goes on meanwhile.
    void HoldFullBar();
    // A held dialog hides at once.
    void EndHold();
    bool Holding() const;

    QWidget* PanelProgressBar;
    QWidget* ProgbarBckgnd;
    QLabel* ImageProgDisabled;
    QLabel* ImageProgress;
    // Its embedded dialog: no buttons, a title bar.
    std::unique_ptr<TEmbeddedModalFormItem> Item;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceBar();
    void PlaceProgress();

    std::int32_t total = 1;
    std::int32_t step = 1;
    int percent = 0;
    QElapsedTimer sinceRepaint;
    QTimer* holdTimer;
    std::unique_ptr<TProgressSink> sink;
};

// The progress form, made at start-up.
extern TFormLoadSave* FormLoadSave;
