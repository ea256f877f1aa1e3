// The Qt host: dialogs become QDialogs with real widgets and run with exec(), so a handler of
// one dialog can open another modally inside it; message boxes are QMessageBoxes.
//
// Environment: SORVANE_SCREENSHOT=<file.png> makes the first dialog shown save a picture of
// itself to that file as soon as it is on screen, and then end with Cancel (scripts/screenshot.sh).
#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/host.h"

namespace ui::qt {

class DialogWindow;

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
    void OpenProgress(const std::string& title, int total) override;
    void UpdateProgress(int done, int total, const std::string& label) override;
    bool ProgressCancelled() override;
    void CloseProgress() override;
    std::optional<std::string> ChooseFileToOpen(const OpenFileRequest& request) override;

    // The innermost open dialog's window, or nullptr.
    DialogWindow* ActiveWindow() const;
    // How the manual is opened in the desktop's viewer; returns false when it could not be.
    // Tests replace it so that no browser starts.
    void SetUrlOpener(std::function<bool(const QUrl&)> opener) { openUrl_ = std::move(opener); }
    // The window that shows the manual when the desktop's viewer cannot, or nullptr.
    QTextBrowser* HelpWindow() const { return helpWindow_; }

    // Called by a dialog's window when it is first on screen.
    void WindowShown(DialogWindow& window);

  private:
    void ShowManualWindow(const QString& path);

    std::vector<DialogWindow*> windows_;
    std::function<bool(const QUrl&)> openUrl_;
    QPointer<QTextBrowser> helpWindow_;
    std::unique_ptr<QProgressDialog> progress_;
    QString screenshotPath_;
};

// The program's manual: docs/manual.html installed under <prefix>/share/sorvane-loader/,
// beside the executable in a portable copy, or in the source tree the program was built from.
// "" when none of them exists.
std::string ManualPath();

}  // namespace ui::qt
