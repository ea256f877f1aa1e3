/*
 * Both ways of showing a box end in one request to the current host, whose answer is returned as
 * it is. The application's title is kept here too.
 */
#include "ui/message_box.h"

#include "ui/host.h"

namespace ui {
namespace {
// Created on first use, so the title can be set even during static initialisation.
std::string& Title() {
    static std::string title;
    return title;
}
}  // namespace

const std::string& AppTitle() {
    return Title();
}
void SetAppTitle(std::string title) {
    Title() = std::move(title);
}

int MessageBox(const std::string& text, std::optional<std::string> caption, Buttons buttons,
               Icon icon, const Dialog* owner) {
    return MessageBoxWithDetail(text, {}, std::move(caption), buttons, icon, owner);
}

int MessageBoxWithDetail(const std::string& text, const std::string& detail,
                         std::optional<std::string> caption, Buttons buttons, Icon icon,
                         const Dialog* owner) {
    MessageBoxRequest request;
    request.text = text;
    request.detail = detail;
    // Only a missing caption falls back to the title; an empty string that was passed stays empty.
    request.caption = caption ? std::move(*caption) : std::string(AppTitle());
    request.buttons = buttons;
    request.icon = icon;
    request.owner = owner;
    return CurrentHost().ShowMessageBox(request);
}

}  // namespace ui
