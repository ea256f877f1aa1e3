/*
 * Fills the combo box from the install library, stores the chosen name and queues files under it.
 * The library is bound while the dialog is constructed, before the list is filled. QueueFile and
 * UnqueueFile use the name set by OnOK, so they belong after an accepted dialog.
 */
#include "hotsync/userDlg.h"

#include "app/globals.h"
#include "app/settings.h"
#include "hotsync/palm_users.h"
#include "resources/resource.h"
#include "resources/templates.h"
#include "ui/message_box.h"

CUserDlg::CUserDlg() : ui::Dialog(kUserTemplate) {}

CUserDlg::~CUserDlg() = default;

void CUserDlg::DoDataExchange(ui::DataExchange& dx) {
    dx.Control(IDC_USERCOMBO, m_userCombo);
}

bool CUserDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    for (const std::string& user : ListPalmUsers(m_installLibs)) m_userCombo.Add(user);

    std::string saved = ReadSettingString(g_szKeyPalmUser, "User", kUserNameCapacity);
    // A negative result means the saved user is no longer listed; the first entry is then
    // selected.
    int found = m_userCombo.FindExact(saved);
    // With no entries this selects nothing.
    m_userCombo.SetCurrentSelection(found >= 0 ? found : 0);
    return true;
}

void CUserDlg::OnOK() {
    if (m_userCombo.CurrentSelection() < 0) {
        ui::MessageBox("You must Choose a user before clicking OK", std::nullopt, ui::Buttons::Ok,
                       ui::Icon::None, this);
        return;
    }
    m_strUserName = m_userCombo.SelectedText();
    WriteSetting(g_szKeyPalmUser, m_strUserName);
    ui::Dialog::OnOK();
}

int CUserDlg::QueueFile(const std::string& path) {
    // Out first, so a copy left from an earlier install is replaced, never doubled.
    m_installLibs.RemoveInstallFile(m_strUserName.c_str(), path.c_str());
    // Only this result is returned; the removal's is dropped, so a file that was not queued before
    // is no obstacle.
    return m_installLibs.InstallFile(m_strUserName.c_str(), path.c_str());
}

int CUserDlg::UnqueueFile(const std::string& path) {
    return m_installLibs.RemoveInstallFile(m_strUserName.c_str(), path.c_str());
}
