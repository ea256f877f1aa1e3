#include "hotsync/userDlg.h"

#include <algorithm>

#include "app/globals.h"
#include "app/settings.h"
#include "resources/resource.h"
#include "resources/templates.h"
#include "ui/message_box.h"

namespace {

// A name that could not be written as one line of "loader.ini", nor name a queue.
bool HasControlCharacter(const std::string& name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

}  // namespace

CUserDlg::CUserDlg() : ui::Dialog(kUserTemplate) {}

CUserDlg::~CUserDlg() = default;

void CUserDlg::DoDataExchange(ui::DataExchange& dx) {
    dx.Control(IDC_USERCOMBO, m_userCombo);
}

bool CUserDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    FillUserCombo();

    std::string saved = ReadSettingString(g_szKeyPalmUser, "User", kUserNameCapacity);
    int found = m_userCombo.FindExact(saved);
    // With no entries this selects nothing.
    m_userCombo.SetCurrentSelection(found >= 0 ? found : 0);
    return true;
}

void CUserDlg::FillUserCombo() {
    // A count below 1, the unbound code among them, lists nobody.
    int count = m_installLibs.GetUserCount();
    for (int i = 0; i < count; ++i) {
        char buffer[kUserNameCapacity] = "";
        std::int32_t size = kUserNameCapacity;
        int result = m_installLibs.GetUser(i, buffer, &size);
        buffer[kUserNameCapacity - 1] = '\0';
        std::string name(buffer);
        // A user the library could not name is left out rather than listed empty: no queue
        // belongs to an empty name, so choosing it could only fail the install.
        if (result != 0 || name.empty() || HasControlCharacter(name))
            continue;
        m_userCombo.Add(name);
    }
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
    return m_installLibs.InstallFile(m_strUserName.c_str(), path.c_str());
}

int CUserDlg::UnqueueFile(const std::string& path) {
    return m_installLibs.RemoveInstallFile(m_strUserName.c_str(), path.c_str());
}
