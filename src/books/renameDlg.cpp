/*
 * Shows a song's present name and hands the typed one back in m_newName without judging it.
 * AskNewName fills both strings beforehand, then trims and checks the result, showing the dialog
 * again until a name passes or the user cancels.
 */
#include "books/renameDlg.h"

#include "books/name_rules.h"
#include "resources/resource.h"
#include "resources/templates.h"
#include "workspace/globals.h"

CRenameDlg::CRenameDlg() : ui::Dialog(kRenameFileTemplate) {}

CRenameDlg::~CRenameDlg() = default;

void CRenameDlg::DoDataExchange(ui::DataExchange& dx) {
    dx.Control(IDC_RENAME_CURNAME, m_currentNameEdit);
    dx.Control(IDC_RENAME_CURLABEL, m_currentNameLabel);
    dx.Control(IDC_RENAME_NEWNAME, m_newNameEdit);
    dx.Control(IDC_RENAME_NEWLABEL, m_newNameLabel);
    dx.Text(IDC_RENAME_NEWNAME, m_newName);
    dx.Text(IDC_RENAME_CURNAME, m_currentName);
}

bool CRenameDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    // The length is limited in the field itself, as the exchange of m_newName passes no limit.
    m_newNameEdit.SetLimit(workspace::kSongNameLimit);
    m_currentNameEdit.SetFont(g_dialogFont);
    m_newNameEdit.SetFont(g_dialogFont);
    m_newNameEdit.SetFocus();
    // The focus is set; the framework leaves it where it is.
    return false;
}
