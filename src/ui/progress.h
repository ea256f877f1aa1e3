// Progress over long work that runs on the one thread: file n of m with its name, and a Cancel
// button that is looked at between steps, so work stops only where nothing is half-done. The
// window opens only for work of more than one step.
#pragma once

#include <string>

namespace ui {

class Progress {
public:
    Progress(const std::string& title, int total);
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

}  // namespace ui
