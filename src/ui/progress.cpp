/*
 * Ties the host's progress window to an object's lifetime: constructors open it, destructors close
 * it.
 */
#include "ui/progress.h"

#include "ui/host.h"

namespace ui {

Progress::Progress(const std::string& title, int total, ProgressUnit unit) : total_(total) {
    // With a total of 1 or less, open_ stays false: Begin then returns true without asking the
    // host.
    if (total_ > 1) {
        CurrentHost().OpenProgress(title, total_, unit);
        open_ = true;
    }
}

Progress::~Progress() {
    if (open_)
        CurrentHost().CloseProgress();
}

bool Progress::Begin(int index, const std::string& label) {
    if (!open_)
        return true;
    // A cancel sticks: later calls return false without asking the host again.
    if (!cancelled_ && CurrentHost().ProgressCancelled())
        cancelled_ = true;
    if (cancelled_)
        return false;
    CurrentHost().UpdateProgress(index, total_, label);
    return true;
}

ProgressWait::ProgressWait(const std::string& title, const std::string& label) {
    CurrentHost().OpenProgress(title, 0, ProgressUnit::Wait);
    CurrentHost().UpdateProgress(0, 0, label);
}

ProgressWait::~ProgressWait() {
    CurrentHost().CloseProgress();
}

// Keeps no flag, unlike Progress: each call asks the host.
bool ProgressWait::Cancelled() {
    return CurrentHost().ProgressCancelled();
}

}  // namespace ui
