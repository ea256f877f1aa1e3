#include "hotsync/newUserDlg.h"

#include "app/globals.h"
#include "resources/resource.h"
#include "resources/templates.h"

CNewUserDlg::CNewUserDlg() : ui::Dialog(kNewUserTemplate) {}

void CNewUserDlg::DoDataExchange(ui::DataExchange& dx) {
    dx.Control(IDC_NEWUSER_NAME, m_nameEdit);
    dx.Text(IDC_NEWUSER_NAME, m_strName, kHotSyncNameLimit);
}

bool CNewUserDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    m_nameEdit.SetFont(g_dialogFont);
    m_nameEdit.SetFocus();
    return false;
}
