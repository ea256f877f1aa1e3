// The window of one open dialog: a QDialog with one real widget per template control, sized in
// the dialog font's units. Keys, the close button and the background's context menu become the
// dialog's own operations (PressKey, Command, RequestClose, SysCommand).
#pragma once

#include <QDialog>
#include <QFont>
#include <memory>
#include <vector>

#include "ui/dialog.h"
#include "ui/qt/dialog_units.h"

namespace ui {
class Button;
}

namespace ui::qt {

class ControlPeerBase;
class QtHost;

class DialogWindow : public QDialog {
  public:
    DialogWindow(QtHost& host, Dialog& dialog, QWidget* parent);
    ~DialogWindow() override;

    Dialog& Model() const { return dialog_; }
    const QFont& DialogFont() const { return font_; }
    const DialogUnits& Units() const { return units_; }

    // After Dialog::Create: a widget and a peer for every control.
    void BuildControls();
    // After Dialog::Initialize: what the dialog may have set up there (title, icon, keys).
    void Initialized();
    // The title and icon from the dialog's current caption and icon id.
    void ShowFrame();
    // Runs the dialog's loop until it ends; returns its result.
    int Run();
    void End(int result);
    void ShowSystemMenu(const QPoint& globalPos);
    // True while the window is being shown: what the widgets do then (an item view scrolling
    // to its current item, say) is not the user's doing.
    bool Showing() const { return showing_; }
    // True once the window has been on screen.
    bool Shown() const { return shown_; }
    void setVisible(bool visible) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // QDialog's own ways to end (Escape, accept, reject) go through the dialog instead.
    void reject() override;
    void accept() override;

  private:
    void FocusMoved(QWidget* now);
    Button* FocusedButton() const;
    void AddShortcuts();
    // Widens the static texts of a kFitText dialog to their text.
    void FitTexts();
    void Place();
    // Takes the size, place and state `saved` holds, fitted into the available area of the
    // screen they lie on; false when `saved` is no saved geometry.
    bool RestoreWithinScreen(const QByteArray& saved);

    QtHost& host_;
    Dialog& dialog_;
    QFont font_;
    DialogUnits units_;
    std::vector<std::unique_ptr<ControlPeerBase>> peers_;
    QMetaObject::Connection focusConnection_;
    bool ending_ = false;
    bool shown_ = false;
    bool showing_ = false;
};

// The window of an open dialog, or nullptr.
DialogWindow* WindowOf(const Dialog& dialog);

}  // namespace ui::qt
