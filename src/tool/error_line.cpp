/*
 * Collects what a running command says about a failure and prints it as one line when the
 * ErrorLine is destroyed. Open objects form a stack through g_open and outer_: Fail adds to the
 * innermost, so they must be destroyed in reverse order of creation.
 */
#include "tool/error_line.h"

#include <cstdio>

#include "platform/standard_output.h"

namespace tool {
namespace {
ErrorLine* g_open = nullptr;
}  // namespace

ErrorLine::ErrorLine() : outer_(g_open) {
    g_open = this;
    // The host in charge is learned only by replacing it, so one found there is put back at once.
    ui::Host* previous = ui::SetHost(this);
    gathersBoxes_ = previous == nullptr;
    if (!gathersBoxes_)
        ui::SetHost(previous);
}

ErrorLine::~ErrorLine() {
    if (gathersBoxes_)
        ui::SetHost(nullptr);
    g_open = outer_;
    if (said_.empty())
        return;
    // What the command printed comes before why it failed, whichever streams are one file.
    platform::FlushStandardOutput();
    std::vector<std::string> parts;
    // Said A, then B: the line has B's lead, then B's text and detail, then A's; A's lead is
    // dropped.
    for (auto it = said_.rbegin(); it != said_.rend(); ++it) {
        parts.push_back(it->text);
        parts.push_back(it->detail);
    }
    std::fprintf(stderr, "%s: %s\n", said_.back().lead.c_str(), ui::JoinOnOneLine(parts).c_str());
}

int ErrorLine::ShowMessageBox(const ui::MessageBoxRequest& request) {
    Add(request.caption, request.text, request.detail);
    return DefaultAnswer(request);
}

void ErrorLine::Add(std::string lead, std::string text, std::string detail) {
    said_.push_back(Said{std::move(lead), std::move(text), std::move(detail)});
}

int Fail(const std::string& command, const std::string& reason, int status) {
    const std::string lead = "sorvane-tool " + command;
    if (g_open) {
        g_open->Add(lead, reason);
    } else {
        std::fprintf(stderr, "%s: %s\n", lead.c_str(), ui::JoinOnOneLine({reason}).c_str());
    }
    return status;
}

}  // namespace tool
