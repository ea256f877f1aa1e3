// Message boxes: the one way the program tells the user something. The current host shows
// them (a real box in the window, a line on standard error in the command-line tool, a log
// entry in tests) and returns the button pressed.
#pragma once

#include <optional>
#include <string>

namespace ui {

class Dialog;

// Results, with the values the program has always used.
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

enum class Buttons { Ok, YesNo };
enum class Icon { None, Warning, Error, Information, Question };

struct MessageBoxRequest {
    std::string text;
    std::string caption;  // already resolved: the application's title when none was given
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    const Dialog* owner = nullptr;
};

// Shows a box and returns IDOK, IDYES or IDNO. Without a caption the box carries the
// application's title. The first button is the default one, so Enter answers OK or Yes.
int MessageBox(const std::string& text, std::optional<std::string> caption = std::nullopt,
               Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
               const Dialog* owner = nullptr);

// The application's title: the executable's file name without its extension.
const std::string& AppTitle();
void SetAppTitle(std::string title);

}  // namespace ui
