// The host of the command-line tool: no windows. A message box becomes one line on standard
// error ("caption: text: detail") and is answered with its default button; a dialog cannot be
// shown and ends with Cancel.
#pragma once

#include <string>
#include <vector>

#include "ui/host.h"

namespace ui {

class ConsoleHost : public Host {
  public:
    int RunModal(Dialog& dialog) override;
    void EndModal(Dialog& dialog, int result) override;
    int ShowMessageBox(const MessageBoxRequest& request) override;

  protected:
    // OK, or Yes for a question.
    static int DefaultAnswer(const MessageBoxRequest& request);
};

// The parts of what is said, in order, as one line: line breaks become spaces, empty parts are
// left out, and each part is followed by ": ", or by a space when it ends a sentence.
std::string JoinOnOneLine(const std::vector<std::string>& parts);

}  // namespace ui
