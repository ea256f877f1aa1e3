/*
 * Shows the Book being copied beside an edit for the new name, refilling both from m_source at
 * each showing and leaving m_source itself unchanged.
 */
#include "books/bookDuplicateDlg.h"

#include "books/name_rules.h"
#include "resources/resource.h"
#include "resources/templates.h"
#include "workspace/globals.h"

CBookDuplicateDlg::CBookDuplicateDlg() : ui::Dialog(kBookDuplicateTemplate) {}

void CBookDuplicateDlg::DoDataExchange(ui::DataExchange& dx) {
    dx.Control(IDC_DUPNEWNAME, m_newNameEdit);
    dx.Control(IDC_DUPSOURCE, m_sourceEdit);
    dx.Text(IDC_DUPNEWNAME, m_newName, workspace::kBookNameLimit);
    dx.Text(IDC_DUPSOURCE, m_sourceShown, workspace::kBookNameLimit);
}

bool CBookDuplicateDlg::OnInitDialog() {
    // Every showing starts from the Book being copied, in both fields.
    m_sourceShown = m_source;
    // Offering the old name means it can be longer than kBookNameLimit, so the result still needs
    // a length check.
    m_newName = m_source;
    ui::Dialog::OnInitDialog();
    m_newNameEdit.SetFont(g_dialogFont);
    m_sourceEdit.SetFont(g_dialogFont);
    m_newNameEdit.SetFocus();
    return false;
}
