// Dialog templates: what a dialog is made of, as data. Positions and sizes are dialog units
// (a quarter of the dialog font's average character width across, an eighth of its height
// down); hosts turn them into pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/font.h"

namespace ui {

enum class ControlKind {
    PushButton,
    OwnerDrawButton,
    Edit,
    ListBox,
    ComboBox,
    Static,
    Picture,
    TreeView
};

// Style bits of a control; each kind reads the ones that concern it.
namespace style {
inline constexpr std::uint32_t kDefaultButton = 1u << 0;  // the dialog's default push button
inline constexpr std::uint32_t kHidden = 1u << 1;
inline constexpr std::uint32_t kDisabled = 1u << 2;
inline constexpr std::uint32_t kSorted = 1u << 3;       // list and combo box: sorted ignoring case
inline constexpr std::uint32_t kExtendedSel = 1u << 4;  // list box: shift and control selection
inline constexpr std::uint32_t kHScroll = 1u << 5;
inline constexpr std::uint32_t kVScroll = 1u << 6;
inline constexpr std::uint32_t kBorder = 1u << 7;
inline constexpr std::uint32_t kSunken = 1u << 8;         // thin sunken edge
inline constexpr std::uint32_t kReadOnly = 1u << 9;       // edit
inline constexpr std::uint32_t kAutoHScroll = 1u << 10;   // edit scrolls horizontally
inline constexpr std::uint32_t kMultiline = 1u << 11;     // button text on several lines
inline constexpr std::uint32_t kCenter = 1u << 12;        // static text centred
inline constexpr std::uint32_t kRight = 1u << 13;         // static text right-aligned
inline constexpr std::uint32_t kDropDownList = 1u << 14;  // combo box
inline constexpr std::uint32_t kHasButtons = 1u << 15;    // tree view
inline constexpr std::uint32_t kHasLines = 1u << 16;
inline constexpr std::uint32_t kLinesAtRoot = 1u << 17;
inline constexpr std::uint32_t kShowSelAlways = 1u << 18;
inline constexpr std::uint32_t kNoDragDrop = 1u << 19;
inline constexpr std::uint32_t kTrackSelect = 1u << 20;  // hot tracking
inline constexpr std::uint32_t kEditLabels = 1u << 21;
inline constexpr std::uint32_t kNotify = 1u << 22;      // list box tells its parent of clicks
inline constexpr std::uint32_t kSunkenText = 1u << 23;  // static with a sunken frame
}  // namespace style

struct ControlTemplate {
    int id = -1;  // -1: a control that nothing refers to
    ControlKind kind = ControlKind::Static;
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;
    std::uint32_t style = 0;
    int imageId = 0;  // picture: the image resource shown
};

namespace dialog_style {
inline constexpr std::uint32_t kCentered = 1u << 0;
inline constexpr std::uint32_t kSystemMenu = 1u << 1;
inline constexpr std::uint32_t kMinimizeBox = 1u << 2;
inline constexpr std::uint32_t kInTaskbar = 1u << 3;
// Static texts are widened to hold their text on one line in the font the host draws, moving
// the controls to their right and widening the dialog along.
inline constexpr std::uint32_t kFitText = 1u << 4;
}  // namespace dialog_style

// How a control follows a window that grows beyond its template's size: its move and growth
// as fractions of the extra width and height. At the template's size nothing moves.
struct ControlStretch {
    double moveX = 0, growX = 0, moveY = 0, growY = 0;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int width = 0, height = 0;
    Font font{"MS Sans Serif", 8};
    std::uint32_t style = 0;
    std::vector<ControlTemplate> controls;
};

}  // namespace ui
