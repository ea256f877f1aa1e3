#include "hotsync/newUserDlg.h"

#include "hotsync/install_api.h"
#include "resources/resource.h"
#include "resources/templates.h"
#include "workspace/globals.h"

CNewUserDlg::CNewUserDlg() : ui::Dialog(kNewUserTemplate) {}

void CNewUserDlg::DoDataExchange(ui::DataExchange& dx) {
    dx.Control(IDC_NEWUSER_NAME, m_nameEdit);
    // The user list's limit, in bytes: no name it could hold is cut (a character is a byte or
    // more), and the install library says so of a longer one.
    dx.Text(IDC_NEWUSER_NAME, m_strName, kMaxUserNameBytes);
}

bool CNewUserDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    m_nameEdit.SetFont(g_dialogFont);
    m_nameEdit.SetFocus();
    return false;
}
