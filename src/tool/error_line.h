// What a failing command says: one line on standard error. While a command runs, the message
// boxes of the shared code and the command's own reasons (Fail) are gathered; when it ends they
// are printed as one line, the last one said first (the caller's message, which names what
// failed), then each said before it, back to the first (the step that failed and the system's
// reason): "ERROR: Failed to create Midi Song Files database during Install. Unable to open
// output file 'Jazz.pdb' in module 'makepdb': No space left on device".
//
// A command opens an ErrorLine for its whole run and says its own reasons through Fail.
#pragma once

#include <string>
#include <vector>

#include "tool/command.h"
#include "ui/console_host.h"

namespace tool {

class ErrorLine : public ui::ConsoleHost {
  public:
    // Gathers the message boxes unless another host (a test's) is in charge; that one then
    // shows them and only the command's own reasons are gathered.
    ErrorLine();
    ~ErrorLine() override;  // prints the line, if anything was said
    ErrorLine(const ErrorLine&) = delete;
    ErrorLine& operator=(const ErrorLine&) = delete;

    int ShowMessageBox(const ui::MessageBoxRequest& request) override;
    void Add(std::string lead, std::string text, std::string detail = {});

  private:
    struct Said {
        std::string lead;  // the box's caption, or "sorvane-tool COMMAND"
        std::string text;
        std::string detail;
    };
    std::vector<Said> said_;
    ErrorLine* outer_ = nullptr;
    bool gathersBoxes_ = false;
};

// The command's own reason, "sorvane-tool COMMAND: reason", into the open ErrorLine (or a
// line of its own when none is open). Returns `status`.
int Fail(const std::string& command, const std::string& reason, int status = kExitFailed);

}  // namespace tool
