// Dialog 150, Choose Palm User, with its New User button; and dialog 151, New Palm User, which
// asks for the handheld's HotSync name. The selector keeps the install library's order, so it
// is not sorted.
#include "resources/resource.h"
#include "resources/templates.h"
#include "ui/message_box.h"

using namespace ui::style;
using ui::ControlKind;

const ui::DialogTemplate kUserTemplate{
    IDD_USER,
    "Choose Palm(tm) User name",
    186,
    95,
    {"MS Sans Serif", 8},
    ui::dialog_style::kSystemMenu,
    {
        {ui::IDOK, ControlKind::PushButton, "OK", 129, 7, 50, 14, kDefaultButton},
        {ui::IDCANCEL, ControlKind::PushButton, "Cancel", 129, 24, 50, 14, 0},
        {IDC_USERCOMBO, ControlKind::ComboBox, "", 7, 7, 116, 81, kDropDownList | kVScroll},
        {IDC_NEWUSER, ControlKind::PushButton, "New User...", 129, 41, 50, 14, 0},
    }};

const ui::DialogTemplate kNewUserTemplate{
    IDD_NEWUSER,
    "New Palm User",
    186,
    50,
    {"MS Sans Serif", 8},
    ui::dialog_style::kCentered | ui::dialog_style::kSystemMenu,
    {
        {IDC_NEWUSER_LABEL, ControlKind::Static, "The handheld's HotSync name", 7, 9, 116, 8, 0},
        {IDC_NEWUSER_NAME, ControlKind::Edit, "", 7, 20, 116, 14, kBorder | kAutoHScroll},
        {ui::IDOK, ControlKind::PushButton, "OK", 129, 8, 50, 14, kDefaultButton},
        {ui::IDCANCEL, ControlKind::PushButton, "Cancel", 129, 26, 50, 14, 0},
    }};
