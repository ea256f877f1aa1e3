// The Qt host: dialogs become QDialogs with real widgets and run with exec(), so a handler of
// one dialog can open another modally inside it; message boxes are QMessageBoxes.
//
// Long work shows a progress window, modal over the window that started the work, 300 ms after
// the work began. A dialog or message box that the work opens must stay answerable: one opened
// while the progress window is on screen becomes the progress window's child (so that window's
// modality does not block it, and it stays above it), and the progress window never comes up
// while such a dialog is open; it comes up at the next step after the dialog has closed.
//
// The work lets the loop turn at every step (so the windows are painted and Cancel is taken).
// What the loop would run of its own meanwhile waits until the progress window has closed: the
// end of a watch (a player that stops with a failure says so in a box) and the Later calls of
// the windows under the work. So no box comes up in the middle of the work, and no time limit
// of the work runs on while one is open. A dialog that the work opens runs its Later calls.
//
// Environment: SORVANE_SCREENSHOT=<file.png> makes the first dialog shown save a picture of
// itself to that file as soon as it is on screen, and then end with Cancel (scripts/screenshot.sh);
// with SORVANE_SCREENSHOT_MAXIMIZED=1 as well, that dialog opens maximised first.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/host.h"

namespace ui::qt {

class DialogWindow;
class ProgressWindow;

class QtHost : public Host {
  public:
    // Needs a QApplication.
    QtHost();
    ~QtHost() override;

    int RunModal(Dialog& dialog) override;
    void EndModal(Dialog& dialog, int result) override;
    int ShowMessageBox(const MessageBoxRequest& request) override;
    void SetRedraw(Dialog& dialog, bool on) override;
    void Invalidate(Dialog& dialog, bool erase) override;
    void SetWaitCursor(bool on) override;
    void ShowHelp() override;
    Color GetSysColor(SysColor which) override;
    int GetEdgeWidth() override { return 2; }
    int TextWidth(const Control& control, const std::string& text) override;
    int WidestTextWidth(const Control& control,
                        const std::vector<const std::string*>& texts) override;
    void OpenProgress(const std::string& title, int total, ProgressUnit unit) override;
    void UpdateProgress(int done, int total, const std::string& label) override;
    bool ProgressCancelled() override;
    void CloseProgress() override;
    std::optional<std::string> ChooseFileToOpen(const OpenFileRequest& request) override;
    void Later(const Dialog& owner, const std::function<void()>& run) override;
    int WatchReadable(int fd, const std::function<void()>& ready) override;
    void CancelWatch(int id) override;

    // The innermost open dialog's window, or nullptr.
    DialogWindow* ActiveWindow() const;
    // The progress window while work runs (on screen or not yet), or nullptr.
    ProgressWindow* Progress() const { return progress_.get(); }
    // How the manual is opened in the desktop's viewer; returns false when it could not be.
    // Tests replace it so that no browser starts.
    void SetUrlOpener(std::function<bool(const QUrl&)> opener) { openUrl_ = std::move(opener); }
    // The window that shows the manual when the desktop's viewer cannot, or nullptr.
    QTextBrowser* HelpWindow() const { return helpWindow_; }

    // Called by a dialog's window when it is first on screen.
    void WindowShown(DialogWindow& window);
    // The size, place and state a resizable dialog's window had when it last closed, kept in
    // the per-user configuration folder ($XDG_CONFIG_HOME/sorvane-loader/windows.ini, beside
    // the registry's stand-in), as the key "windows/<template id>"; empty when none was kept.
    QByteArray SavedGeometry(int templateId) const;
    void SaveGeometry(int templateId, const QByteArray& geometry);

  private:
    // Keeps count of the dialogs and boxes open while work runs.
    class OpenOverWork;
    // A descriptor watched for WatchReadable: our own duplicate and its notifier.
    struct Watch {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
        std::function<void()> ready;
    };
    void DropWatch(std::map<int, Watch>::iterator watch);
    // A call of the loop held while work runs: the end of a watch, or a Later of a window
    // under the progress window.
    struct HeldCall {
        int watch = 0;             // the watch it ends; 0 for a Later
        QPointer<QObject> window;  // a Later's dialog window: the call goes with it
        std::function<void()> run;
    };
    // True while work runs over `window`: it was open when the progress window opened.
    bool UnderWork(const DialogWindow* window) const;
    // Runs the calls held while work ran, in the order they came.
    void RunHeld();

    void ShowManualWindow(const QString& path);
    // The parent of a new dialog or box that would have `wanted`: the progress window instead
    // of the window it covers.
    QWidget* ParentForNew(QWidget* wanted) const;
    // Puts the progress window on screen once its delay is over and no dialog of the work is
    // open.
    void ShowProgressWhenDue();

    std::vector<DialogWindow*> windows_;
    std::function<bool(const QUrl&)> openUrl_;
    QPointer<QTextBrowser> helpWindow_;
    std::unique_ptr<ProgressWindow> progress_;
    bool progressDue_ = false;
    int openOverWork_ = 0;
    // How many of windows_ were open when the progress window opened.
    std::size_t windowsUnderWork_ = 0;
    std::vector<HeldCall> held_;
    // The context of the timer that runs held_: it goes with the host.
    QObject heldContext_;
    QString screenshotPath_;
    bool screenshotMaximized_ = false;
    std::map<int, Watch> watches_;
    int lastWatch_ = 0;
    // The notifier whose signal is being handled, while its watch is dropped.
    QSocketNotifier* firing_ = nullptr;
};

// The program's manual: docs/manual.html installed under <prefix>/share/sorvane-loader/,
// beside the executable in a portable copy, or in the source tree the program was built from.
// "" when none of them exists.
std::string ManualPath();

}  // namespace ui::qt
