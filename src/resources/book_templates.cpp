// Templates of the Book dialogs: Duplicate Filename (142), Rename File (144), Book Management
// (156), Book Name (158) and Book To Duplicate (159).
#include "resources/resource.h"
#include "resources/templates.h"
#include "ui/message_box.h"

using namespace ui::style;
using ui::ControlKind;

namespace {
// Style shared by the edit controls of all five templates, so a change here shows in each dialog.
// Fields that only display a name add kReadOnly to it.
constexpr std::uint32_t kNameEdit = kBorder | kAutoHScroll;
}  // namespace

// The caption is replaced when the dialog opens by the name that clashes.
const ui::DialogTemplate kDupFileTemplate{
    IDD_DUPFILE,
    "Duplicate Filename ",
    220,
    58,
    {"MS Sans Serif", 8},
    ui::dialog_style::kCentered | ui::dialog_style::kSystemMenu,
    {
        {IDC_DUP_NEWNAME, ControlKind::Edit, "", 10, 10, 122, 14, kNameEdit},
        {IDC_COPYAS, ControlKind::PushButton, "Copy File As...", 142, 10, 68, 14, kDefaultButton},
        {IDC_OVERWRITE, ControlKind::PushButton, "Overwrite", 10, 34, 60, 14, 0},
        {IDC_OVERWRITEALL, ControlKind::PushButton, "Overwrite All", 80, 34, 60, 14, 0},
        {ui::IDCANCEL, ControlKind::PushButton, "Cancel", 150, 34, 60, 14, 0},
    }};

// List order differs from screen order: the current name's row sits at y 13, above the new name's
// at y 31, yet comes last in the list. The two edits share x 99 and width 112, so move them
// together to keep them aligned; only the current name is read-only.
const ui::DialogTemplate kRenameFileTemplate{
    IDD_RENAMEFILE,
    "Rename File ",
    228,
    87,
    {"MS Sans Serif", 8},
    ui::dialog_style::kCentered | ui::dialog_style::kSystemMenu,
    {
        {ui::IDOK, ControlKind::PushButton, "OK", 66, 63, 50, 14, kDefaultButton},
        {ui::IDCANCEL, ControlKind::PushButton, "Cancel", 138, 63, 50, 14, 0},
        {IDC_RENAME_NEWNAME, ControlKind::Edit, "", 99, 31, 112, 13, kNameEdit},
        {IDC_RENAME_NEWLABEL, ControlKind::Static, "New file name", 30, 31, 60, 13, 0},
        {IDC_RENAME_CURLABEL, ControlKind::Static, "Current file name", 29, 13, 60, 13, 0},
        {IDC_RENAME_CURNAME, ControlKind::Edit, "", 99, 13, 112, 13, kNameEdit | kReadOnly},
    }};

// The visible action buttons step down by 20 from y 18, and Done ends level with the list (114 +
// 14 = 18 + 110 = 128). Done carries IDOK but not kDefaultButton, which belongs to Select.
// Select's place (y 76 to 90) overlaps Import's (78 to 92), so it needs a new position if it is
// ever shown. The list is kSorted, so a row's index need not follow the order in which books were
// added.
const ui::DialogTemplate kBookManageTemplate{
    IDD_BOOKMANAGE,
    "Book Management",
    180,
    138,
    {"MS Sans Serif", 8},
    ui::dialog_style::kCentered | ui::dialog_style::kSystemMenu,
    {
        {IDC_BOOKLIST_LABEL, ControlKind::Static, "Available Books", 10, 7, 92, 8, 0},
        {IDC_BOOKLIST, ControlKind::ListBox, "", 10, 18, 92, 110,
         kSorted | kNotify | kVScroll | kBorder},
        {IDC_CREATEBOOK, ControlKind::PushButton, "Create New", 114, 18, 56, 14, 0},
        {IDC_DUPLICATEBOOK, ControlKind::PushButton, "Duplicate", 114, 38, 56, 14, 0},
        {IDC_DELETEBOOK, ControlKind::PushButton, "Delete", 114, 58, 56, 14, 0},
        {IDC_IMPORTBOOK, ControlKind::PushButton, "Import...", 114, 78, 56, 14, 0},
        {ui::IDOK, ControlKind::PushButton, "Done", 114, 114, 56, 14, 0},
        // Escape closes through the hidden Cancel; Enter goes to the hidden default button,
        // which does nothing.
        {ui::IDCANCEL, ControlKind::PushButton, "Cancel", 114, 94, 56, 14, kHidden},
        {IDC_SELECTBOOK, ControlKind::PushButton, "Select", 114, 76, 56, 14,
         kDefaultButton | kHidden},
    }};

// OK is the default button here, unlike in Book Management. The buttons end at 106 + 50 = 156,
// leaving the same margin of 10 on the right as the edit has on the left.
const ui::DialogTemplate kBookNameTemplate{
    IDD_BOOKNAME,
    "Book Name",
    166,
    50,
    {"MS Sans Serif", 8},
    ui::dialog_style::kCentered | ui::dialog_style::kSystemMenu,
    {
        {IDC_BOOKNAME_LABEL, ControlKind::Static, "New Book name", 10, 9, 80, 8, 0},
        {IDC_BOOKNAME, ControlKind::Edit, "", 10, 20, 84, 14, kNameEdit},
        {ui::IDOK, ControlKind::PushButton, "OK", 106, 8, 50, 14, kDefaultButton},
        {ui::IDCANCEL, ControlKind::PushButton, "Cancel", 106, 26, 50, 14, 0},
    }};

// Two label and edit pairs, the second 32 below the first (9 to 41, 20 to 52). Both edits look
// alike, so the id and kReadOnly tell them apart: the source name is only shown, the new one is
// typed. The lower edit ends at 66 of 78, so another pair would need a taller dialog.
const ui::DialogTemplate kBookDuplicateTemplate{
    IDD_BOOKDUPLICATE,
    "Book To Duplicate",
    166,
    78,
    {"MS Sans Serif", 8},
    ui::dialog_style::kCentered | ui::dialog_style::kSystemMenu,
    {
        {IDC_DUPSOURCE_LABEL, ControlKind::Static, "Book To  Duplicate", 10, 9, 80, 8, 0},
        {IDC_DUPSOURCE, ControlKind::Edit, "", 10, 20, 84, 14, kNameEdit | kReadOnly},
        {IDC_DUPNEWNAME_LABEL, ControlKind::Static, "New Book Name", 10, 41, 80, 8, 0},
        {IDC_DUPNEWNAME, ControlKind::Edit, "", 10, 52, 84, 14, kNameEdit},
        {ui::IDOK, ControlKind::PushButton, "OK", 106, 20, 50, 14, kDefaultButton},
        {ui::IDCANCEL, ControlKind::PushButton, "Cancel", 106, 38, 50, 14, 0},
    }};
