// The host of the command-line tool: no windows. A message box becomes one line on standard
// error ("caption: text") and is answered with its default button; a dialog cannot be shown
// and ends with Cancel.
#pragma once

#include "ui/host.h"

namespace ui {

class ConsoleHost : public Host {
  public:
    int RunModal(Dialog& dialog) override;
    void EndModal(Dialog& dialog, int result) override;
    int ShowMessageBox(const MessageBoxRequest& request) override;
};

}  // namespace ui
