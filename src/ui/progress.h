// Progress over long work that runs on the one thread: file n of m with its name (or step n of
// m with what it does), and a Cancel button that is looked at between steps, so work stops only
// where nothing is half-done. The window opens only for work of more than one step.
#pragma once

#include <string>

namespace ui {

// What the window counts: "File 2 of 5: name", "Step 1 of 2: what is done", or nothing, for a
// wait of unknown length ("J-Pilot is syncing: ...").
enum class ProgressUnit { File, Step, Wait };

class Progress {
  public:
    Progress(const std::string& title, int total, ProgressUnit unit = ProgressUnit::File);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Shows that step `index` (from 0) on `label` begins; false when the user cancelled, in
    // which case the step must not start.
    bool Begin(int index, const std::string& label);
    bool Cancelled() const { return cancelled_; }

  private:
    int total_;
    bool open_ = false;
    bool cancelled_ = false;
};

// A wait of unknown length with the progress window's Cancel: the window shows `label` from the
// start, and Cancelled says whether Cancel was pressed since.
class ProgressWait {
  public:
    ProgressWait(const std::string& title, const std::string& label);
    ~ProgressWait();
    ProgressWait(const ProgressWait&) = delete;
    ProgressWait& operator=(const ProgressWait&) = delete;

    bool Cancelled();
};

}  // namespace ui
