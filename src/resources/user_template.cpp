// Dialog 150, Choose Palm User. The selector keeps the install library's order, so it is not
// sorted.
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
    }};
