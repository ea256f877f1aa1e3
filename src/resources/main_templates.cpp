#include "resources/resource.h"
#include "resources/templates.h"
#include "ui/message_box.h"

using namespace ui::style;
using ui::ControlKind;

const ui::DialogTemplate kAboutTemplate{
    IDD_ABOUTBOX,
    "About Song Loader",
    235,
    55,
    {"MS Sans Serif", 8},
    ui::dialog_style::kCentered | ui::dialog_style::kSystemMenu | ui::dialog_style::kFitText,
    {
        {-1, ControlKind::Picture, "", 11, 17, 20, 20, 0, IDR_MAINFRAME},
        {-1, ControlKind::Static, "Sorvane Song Loader Version 2.1", 40, 10, 119, 8, 0},
        {-1, ControlKind::Static, "Songs and SysEx dumps for your handheld", 40, 25, 119, 8, 0},
        {ui::IDOK, ControlKind::PushButton, "OK", 178, 7, 50, 14, kDefaultButton},
    }};

const ui::DialogTemplate kMainTemplate{
    IDD_MIDIPLAY_DIALOG,
    "Sorvane Song Loader",
    414,
    258,
    {"MS Sans Serif", 8},
    ui::dialog_style::kCentered | ui::dialog_style::kSystemMenu | ui::dialog_style::kMinimizeBox |
        ui::dialog_style::kInTaskbar,
    // Exit comes first in tab order, so it has the focus when the window opens.
    {
        {IDC_EXIT, ControlKind::PushButton, "Exit", 273, 207, 40, 14, 0},
        {IDC_DIRTREE, ControlKind::TreeView, "", 15, 40, 153, 191,
         kHasButtons | kHasLines | kLinesAtRoot | kShowSelAlways | kNoDragDrop | kTrackSelect |
             kSunken},
        {IDC_FILELIST, ControlKind::ListBox, "", 167, 40, 92, 192,
         kSorted | kNotify | kExtendedSel | kVScroll | kHScroll | kBorder | kSunken},
        {IDC_SONGLIST, ControlKind::ListBox, "", 325, 55, 74, 179,
         kSorted | kNotify | kExtendedSel | kVScroll | kHScroll | kBorder},
        {IDC_ADD, ControlKind::PushButton, "Add -->", 273, 113, 40, 14, 0},
        {IDC_DELETE, ControlKind::PushButton, "Delete", 273, 135, 40, 14, 0},
        {IDC_RENAME, ControlKind::PushButton, "Rename", 273, 156, 40, 14, 0},
        {IDC_MANAGE_BOOKS, ControlKind::PushButton, "Manage Books", 273, 73, 40, 23, kMultiline},
        {IDC_INSTALL, ControlKind::OwnerDrawButton, "Install", 273, 186, 40, 14, 0},
        {ui::ID_HELP, ControlKind::PushButton, "&Help", 356, 3, 46, 12, 0},
        {IDC_BOOKCOMBO, ControlKind::ComboBox, "", 325, 39, 74, 164,
         kDropDownList | kSorted | kVScroll},
        {IDC_BOOK_LABEL, ControlKind::Static, "Book:", 346, 26, 26, 10, kRight},
        {IDC_FOLDERS_LABEL, ControlKind::Static, "Folders", 40, 26, 81, 12, kCenter},
        {IDC_FILES_LABEL, ControlKind::Static, "Available MIDI Files", 184, 26, 88, 12, 0},
        {IDC_BOOKSIZE, ControlKind::Static, "", 325, 238, 74, 13, kCenter | kSunkenText},
        {-1, ControlKind::Static, "Press <F5> to Refresh whenever you change Floppies", 16, 236,
         244, 15, kCenter | kSunkenText},
        {IDC_LOGO, ControlKind::Picture, "", 152, 3, 84, 20, 0, IDB_LOGO},
    }};

const std::vector<ui::Accelerator>& MainAccelerators() {
    static const std::vector<ui::Accelerator> kTable{
        {ui::Key::F5, 0, ID_REFRESH},
        {ui::Key::R, ui::kCtrl, ID_REFRESH},
    };
    return kTable;
}

const std::vector<ui::ControlStretch>& MainStretch() {
    // The extra width goes a third each to the tree, the available files and the songs; the
    // buttons' column sits between the two lists, half way down the extra height.
    constexpr double kThird = 1.0 / 3, kTwoThirds = 2.0 / 3, kHalf = 0.5;
    constexpr ui::ControlStretch kButton{kTwoThirds, 0, kHalf, 0};
    static const std::vector<ui::ControlStretch> kTable{
        kButton,                             // Exit
        {0, kThird, 0, 1},                   // folder tree
        {kThird, kThird, 0, 1},              // available files
        {kTwoThirds, kThird, 0, 1},          // songs
        kButton,                             // Add
        kButton,                             // Delete
        kButton,                             // Rename
        kButton,                             // Manage Books
        kButton,                             // Install
        {1, 0, 0, 0},                        // Help, at the top right
        {kTwoThirds, kThird, 0, 0},          // Book selector, above the songs
        {kTwoThirds + kThird / 2, 0, 0, 0},  // "Book:", centred over them
        {kThird / 2, 0, 0, 0},               // "Folders", centred over the tree
        {kThird + kThird / 2, 0, 0, 0},      // "Available MIDI Files"
        {kTwoThirds, kThird, 1, 0},          // the Book's size, under the songs
        {0, kTwoThirds, 1, 0},               // the F5 line, under the tree and files
        {kThird, 0, 0, 0},                   // logo
    };
    return kTable;
}

std::string LoadStringResource(int id) {
    if (id == IDS_ABOUTBOX)
        return "&About Song Loader...";
    return {};
}
