/*
 * Offers the clashing song's name for editing and ends with the id of the button pressed, which
 * tells the caller what was chosen. Only Copy As checks anything: an unacceptable or taken name
 * leaves the dialog open. m_songList must be set before Copy As runs, because the check for a
 * taken name reads it.
 */
#include "books/dupFileDlg.h"

#include "books/name_rules.h"
#include "platform/text.h"
#include "resources/resource.h"
#include "resources/templates.h"
#include "ui/message_box.h"
#include "workspace/globals.h"

CDupFileDlg::CDupFileDlg() : ui::Dialog(kDupFileTemplate) {
    OnCommand(IDC_COPYAS, [this] { OnCopyAs(); });
    OnCommand(IDC_OVERWRITE, [this] { OnOverwrite(); });
    OnCommand(IDC_OVERWRITEALL, [this] { OnOverwriteAll(); });
}

void CDupFileDlg::DoDataExchange(ui::DataExchange& dx) {
    dx.Control(IDC_DUP_NEWNAME, m_newNameEdit);
    dx.Control(IDC_OVERWRITE, m_overwriteButton);
    dx.Control(IDC_COPYAS, m_copyAsButton);
    dx.Text(IDC_DUP_NEWNAME, m_newName, workspace::kSongNameLimit);
}

bool CDupFileDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    // The existing name is offered as the new one.
    m_newName = m_name;
    m_newNameEdit.SetFont(g_dialogFont);
    m_newNameEdit.SetFocus();
    // The offered name had to be copied first, since m_name becomes the caption here; showing the
    // dialog again without a fresh m_name would offer this sentence as the song name.
    m_name = platform::ToUpper(m_name) + " already exists in " + g_strAllSongsList;
    m_newNameEdit.SetText(m_newName);
    SetCaption(m_name);
    return false;
}

void CDupFileDlg::OnCopyAs() {
    // Trimming follows the cut to 11 characters because the cut can leave a space at the end:
    // "Green Hill Two" becomes "Green Hill " and then "Green Hill".
    m_newName = platform::Trim(platform::Utf8Left(m_newNameEdit.Text(), workspace::kSongNameLimit));
    if (!books::IsAcceptableTypedName(m_newName)) {
        ui::MessageBox("Invalid filename '" + platform::ShowControls(m_newName) + "'.",
                       "Copy As...Error", ui::Buttons::Ok, ui::Icon::None, this);
        return;
    }
    if (m_songList->FindExact(m_newName) >= 0) {
        ui::MessageBox(platform::ToUpper(m_newName) + " already exists.\n\n" +
                           "Please choose a different name.",
                       "Duplicate file name", ui::Buttons::Ok, ui::Icon::None, this);
        return;
    }
    EndDialog(IDC_COPYAS);
}

void CDupFileDlg::OnOverwrite() {
    EndDialog(IDC_OVERWRITE);
}

void CDupFileDlg::OnOverwriteAll() {
    EndDialog(IDC_OVERWRITEALL);
}
