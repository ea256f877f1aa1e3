// Message boxes: the one way the program tells the user something. The current host shows
// them (a real box in the window, a line on standard error in the command-line tool, a log
// entry in tests) and returns the button pressed. A box can carry a detail: the system's reason
// behind the message ("No space left on device"), shown apart from the message's own text so
// that text stays the same whatever the reason.
#pragma once

#include <optional>
#include <string>

namespace ui {

class Dialog;

// Results: the values the program's own code and stored choices compare with.
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

enum class Buttons { Ok, YesNo };
enum class Icon { None, Warning, Error, Information, Question };

struct MessageBoxRequest {
    std::string text;
    std::string caption;  // already resolved: the application's title when none was given
    std::string detail;   // the system's reason; empty when there is none to give
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    const Dialog* owner = nullptr;
};

// Shows a box and returns IDOK, IDYES or IDNO. Without a caption the box carries the
// application's title. The first button is the default one, so Enter answers OK or Yes.
int MessageBox(const std::string& text, std::optional<std::string> caption = std::nullopt,
               Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
               const Dialog* owner = nullptr);
// The same box with the system's reason as its detail (an empty detail shows none).
int MessageBoxWithDetail(const std::string& text, const std::string& detail,
                         std::optional<std::string> caption = std::nullopt,
                         Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                         const Dialog* owner = nullptr);

// The application's title: the executable's file name without its extension.
const std::string& AppTitle();
void SetAppTitle(std::string title);

}  // namespace ui
