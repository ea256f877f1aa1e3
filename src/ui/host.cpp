/*
 * Keeps the process-wide choice of host and supplies the defaults a host inherits: fixed system
 * colours and text measured by character count. A ReadWatch stores the host it registered with, so
 * its cancellation reaches that host even if another has become current since.
 */
#include "ui/host.h"

#include <algorithm>
#include <cstdio>

#include "platform/text.h"
#include "ui/console_host.h"

namespace ui {
namespace {
// Not owned: SetHost only swaps the pointer, so a host must be replaced here before it is
// destroyed. Null selects the console host.
Host* g_host = nullptr;
}  // namespace

Color Host::GetSysColor(SysColor which) {
    switch (which) {
        case SysColor::ButtonFace:
            return RGB(240, 240, 240);
        case SysColor::ButtonText:
            return RGB(0, 0, 0);
        case SysColor::GrayText:
            return RGB(109, 109, 109);
        case SysColor::Window:
            return RGB(255, 255, 255);
        case SysColor::WindowText:
            return RGB(0, 0, 0);
    }
    return RGB(0, 0, 0);
}

int Host::TextWidth(const Control& control, const std::string& text) {
    (void)control;
    return static_cast<int>(5 * platform::Utf8Length(text));
}

int Host::WidestTextWidth(const Control& control, const std::vector<const std::string*>& texts) {
    int widest = 0;
    for (const std::string* text : texts) widest = std::max(widest, TextWidth(control, *text));
    return widest;
}

Host& CurrentHost() {
    static ConsoleHost console;
    return g_host ? *g_host : console;
}

Host* SetHost(Host* host) {
    Host* previous = g_host;
    g_host = host;
    return previous;
}

void ReadWatch::Start(int fd, const std::function<void()>& ready) {
    Cancel();
    host_ = &CurrentHost();
    id_ = host_->WatchReadable(fd, ready);
}

void ReadWatch::Cancel() {
    // An id of 0 means there is nothing to cancel, which also keeps the null host_ of an unstarted
    // watch from being used.
    if (id_ != 0)
        host_->CancelWatch(id_);
    id_ = 0;
}

}  // namespace ui
