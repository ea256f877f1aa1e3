/*
 * Lets the user pick a Palm user, then queues files for that user through the install library.
 * Opening the dialog fills the combo box and preselects the saved name; OK stores the selected
 * name in m_strUserName and in the settings. The queueing methods read m_strUserName, so they have
 * to be called after OK has succeeded.
 */
#include "hotsync/userDlg.h"

#include "hotsync/newUserDlg.h"
#include "hotsync/new_queue_user.h"
#include "hotsync/palm_users.h"
#include "resources/resource.h"
#include "resources/templates.h"
#include "ui/message_box.h"
#include "workspace/globals.h"
#include "workspace/settings.h"

CUserDlg::CUserDlg() : ui::Dialog(kUserTemplate) {
    OnCommand(IDC_NEWUSER, [this] { OnNewUser(); });
}

CUserDlg::~CUserDlg() = default;

void CUserDlg::DoDataExchange(ui::DataExchange& dx) {
    dx.Control(IDC_USERCOMBO, m_userCombo);
    dx.Control(IDC_NEWUSER, m_newUserButton);
}

bool CUserDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    FillUsers();
    m_newUserButton.SetEnabled(m_installLibs.CanAddUser());

    std::string saved = workspace::ReadSettingString(g_szKeyPalmUser, "User", kUserNameCapacity);
    // A saved name that is no longer listed gives a negative index, and the first user is taken
    // instead.
    int found = m_userCombo.FindExact(saved);
    // With no entries this selects nothing.
    m_userCombo.SetCurrentSelection(found >= 0 ? found : 0);
    return true;
}

void CUserDlg::OnOK() {
    // Returning before the base OnOK leaves the dialog open and the saved name unchanged.
    if (m_userCombo.CurrentSelection() < 0) {
        ui::MessageBox("You must Choose a user before clicking OK", std::nullopt, ui::Buttons::Ok,
                       ui::Icon::None, this);
        return;
    }
    m_strUserName = m_userCombo.SelectedText();
    workspace::WriteSetting(g_szKeyPalmUser, m_strUserName);
    ui::Dialog::OnOK();
}

void CUserDlg::FillUsers() {
    // OnNewUser fills the list a second time; without this every earlier user would appear twice.
    m_userCombo.Clear();
    for (const std::string& user : hotsync::ListPalmUsers(m_installLibs)) m_userCombo.Add(user);
}

void CUserDlg::OnNewUser() {
    CNewUserDlg dlg;
    // Cancel short-circuits the test, so no user is made; either way out leaves list and selection
    // alone.
    if (dlg.DoModal() != ui::IDOK ||
        !hotsync::MakeQueueUserTellingWhy(m_installLibs, dlg.m_strName, this))
        return;
    FillUsers();
    // The new name as listed, exactly: another user may differ from it in letter case only.
    for (int i = 0; i < m_userCombo.Count(); ++i) {
        if (m_userCombo.TextAt(i) == dlg.m_strName)
            m_userCombo.SetCurrentSelection(i);
    }
}

hotsync::QueueOutcome CUserDlg::QueueFiles(const std::vector<std::string>& paths,
                                           const hotsync::QueueWait& wait) {
    return hotsync::QueueBookFiles(m_installLibs, m_strUserName, paths, wait);
}

int CUserDlg::QueueFile(const std::string& path) {
    return hotsync::QueueFile(m_installLibs, m_strUserName, path);
}

// Uses the same stored name as QueueFile, so both act on one user's queue.
int CUserDlg::UnqueueFile(const std::string& path) {
    return m_installLibs.RemoveInstallFile(m_strUserName.c_str(), path.c_str());
}
