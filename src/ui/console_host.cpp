/*
 * Answers modal requests without waiting for anyone: a dialog returns Cancel at once, and a
 * message box is joined into one line, printed and answered by DefaultAnswer.
 */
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
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(),
                 JoinOnOneLine({request.text, request.detail}).c_str());
    return DefaultAnswer(request);
}

int ConsoleHost::DefaultAnswer(const MessageBoxRequest& request) {
    return request.buttons == Buttons::YesNo ? IDYES : IDOK;
}

std::string JoinOnOneLine(const std::vector<std::string>& parts) {
    std::string line;
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        if (!line.empty()) {
            const char last = line.back();
            // The end of the line so far picks the separator: "Failed." and "Disk full" give
            // "Failed. Disk full", while "Failed" gives "Failed: Disk full".
            line += last == '.' || last == '!' || last == '?' ? " " : ": ";
        }
        line += part;
    }
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return line;
}

}  // namespace ui
