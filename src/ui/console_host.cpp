#include "ui/console_host.h"

#include <cstdio>

namespace ui {

int ConsoleHost::RunModal(Dialog& dialog) {
    (void)dialog;
    return IDCANCEL;
}

void ConsoleHost::EndModal(Dialog& dialog, int result) {
    (void)dialog, (void)result;
}

int ConsoleHost::ShowMessageBox(const MessageBoxRequest& request) {
    std::string text = request.text;
    for (char& c : text) {
        if (c == '\n')
            c = ' ';
    }
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), text.c_str());
    return request.buttons == Buttons::YesNo ? IDYES : IDOK;
}

}  // namespace ui
