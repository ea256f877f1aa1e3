/*
 * Asks for one Book name, starting from whatever m_name holds; nothing here resets it, so the
 * caller presets it or a refused name stays.
 */
#include "books/bookNameDlg.h"

#include "books/name_rules.h"
#include "resources/resource.h"
#include "resources/templates.h"
#include "workspace/globals.h"

CBookNameDlg::CBookNameDlg() : ui::Dialog(kBookNameTemplate) {}

void CBookNameDlg::DoDataExchange(ui::DataExchange& dx) {
    dx.Control(IDC_BOOKNAME, m_nameEdit);
    dx.Text(IDC_BOOKNAME, m_name, workspace::kBookNameLimit);
}

bool CBookNameDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    m_nameEdit.SetFont(g_dialogFont);
    m_nameEdit.SetFocus();
    return false;
}
