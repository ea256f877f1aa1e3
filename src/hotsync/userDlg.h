// The Choose Palm User dialog: lists the Palm users the install library knows, preselects the
// one saved as "Palm User", saves the choice on OK, and then queues files for that user. A new
// dialog is made for every install, so the library is found and bound afresh each time and let
// go when the install ends. Its New User button makes a Palm user named as the handheld, where the
// library can.
#pragma once

#include <string>
#include <vector>

#include "hotsync/install_libs.h"
#include "hotsync/queue_book.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"

class CUserDlg : public ui::Dialog {
  public:
    // Binds the install library at once; with no library folder the user hears of it before
    // the dialog opens.
    CUserDlg();
    ~CUserDlg() override;

    // Puts the file (a full path) into the chosen user's install queue, replacing an earlier
    // copy of the same name. 0 when queued, else the library's code.
    int QueueFile(const std::string& path);
    // Takes the file out of the chosen user's queue again; the library's code.
    int UnqueueFile(const std::string& path);
    // Queues a Book's files for the chosen user as one (see queue_book.h).
    hotsync::QueueOutcome QueueFiles(const std::vector<std::string>& paths,
                                     const hotsync::QueueWait& wait);

    // Empty until OK succeeded.
    const std::string& ChosenUser() const { return m_strUserName; }

  protected:
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

  private:
    void OnNewUser();
    void FillUsers();

    std::string m_strUserName;
    CInstallLibs m_installLibs;
    ui::ComboBox m_userCombo;
    ui::Button m_newUserButton;  // enabled when the library can make users
};
