// The host runs dialogs and shows message boxes. Three implement it: the Qt host (real
// widgets), the console host (the command-line tool: boxes become lines on standard error) and
// the scripted host of the tests.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/file_dialog.h"
#include "ui/geometry.h"
#include "ui/message_box.h"
#include "ui/progress.h"

namespace ui {

class Control;
class Dialog;

enum class SysColor { ButtonFace, ButtonText, GrayText, Window, WindowText };

class Host {
  public:
    virtual ~Host() = default;

    // Runs the dialog modally: Dialog::Create, the host's own widgets, Dialog::Initialize, then
    // a loop until the dialog ends; returns the dialog's result.
    virtual int RunModal(Dialog& dialog) = 0;
    // The dialog has ended (EndDialog); the host leaves its loop for it.
    virtual void EndModal(Dialog& dialog, int result) = 0;
    virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;

    // Suspends or resumes painting of a whole dialog; Invalidate asks for one repaint.
    virtual void SetRedraw(Dialog& dialog, bool on) { (void)dialog, (void)on; }
    virtual void Invalidate(Dialog& dialog, bool erase) { (void)dialog, (void)erase; }
    virtual void SetWaitCursor(bool on) { (void)on; }
    // Opens the program's manual.
    virtual void ShowHelp() {}
    virtual Color GetSysColor(SysColor which);

    // A progress window over long work (see ui::Progress): opened once, updated per step, and
    // asked between steps whether the user pressed Cancel.
    virtual void OpenProgress(const std::string& title, int total, ProgressUnit unit) {
        (void)title, (void)total, (void)unit;
    }
    virtual void UpdateProgress(int done, int total, const std::string& label) {
        (void)done, (void)total, (void)label;
    }
    virtual bool ProgressCancelled() { return false; }
    virtual void CloseProgress() {}
    // Lets the user pick a file to open (see ui/file_dialog.h); nothing when cancelled.
    virtual std::optional<std::string> ChooseFileToOpen(const OpenFileRequest& request) {
        (void)request;
        return std::nullopt;
    }
    // The width in pixels that `text` takes as an entry of the control, margins included. A
    // host without fonts counts 5 pixels a character.
    virtual int TextWidth(const Control& control, const std::string& text);
    // The largest TextWidth of `texts` (0 for none). A host whose measuring is slow finds it
    // without measuring each text whole.
    virtual int WidestTextWidth(const Control& control,
                                const std::vector<const std::string*>& texts);
    // The width in pixels of a window's three-dimensional edge.
    virtual int GetEdgeWidth() { return 2; }

    // Runs `run` on the host's loop once the events queued before it are through: a dialog
    // being opened is on screen by then. The call belongs to `owner`, an open dialog: once that
    // dialog has closed it never runs. A host without a loop runs it at once.
    virtual void Later(const Dialog& owner, const std::function<void()>& run) {
        (void)owner;
        run();
    }
    // Runs `ready` once, on the host's loop, when `fd` can be read (a process's pidfd can when
    // the process has ended). The host watches a duplicate of `fd`, so the caller may close its
    // own whenever it likes. Returns the watch's id for CancelWatch; 0 when the host runs no
    // loop between commands (the command-line tool, the scripted tests), which never runs
    // `ready`.
    virtual int WatchReadable(int fd, const std::function<void()>& ready) {
        (void)fd, (void)ready;
        return 0;
    }
    // Drops a watch that has not run yet.
    virtual void CancelWatch(int id) { (void)id; }
};

// One watch at a time of a descriptor on the host that made it, cancelled when it is replaced
// and when the object goes.
class ReadWatch {
  public:
    ReadWatch() = default;
    ~ReadWatch() { Cancel(); }
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;

    void Start(int fd, const std::function<void()>& ready);
    void Cancel();

  private:
    Host* host_ = nullptr;
    int id_ = 0;
};

// The host in charge; the console host until another is set.
Host& CurrentHost();
// Makes `host` the current one (nullptr restores the console host) and returns the one set
// before (nullptr while the console host was in charge).
Host* SetHost(Host* host);

// Shows the wait cursor for the life of the object.
class WaitCursor {
  public:
    WaitCursor() { CurrentHost().SetWaitCursor(true); }
    ~WaitCursor() { CurrentHost().SetWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace ui
