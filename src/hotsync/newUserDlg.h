// The New Palm User dialog: asks for the handheld's HotSync name, which a new queue user's
// folder carries (palm-sync sends a queue only to the handheld of its name).
#pragma once

#include <string>

#include "ui/dialog.h"
#include "ui/edit.h"

class CNewUserDlg : public ui::Dialog {
  public:
    CNewUserDlg();

    // The typed name, as the user left it (not checked).
    std::string m_strName;

  protected:
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnInitDialog() override;

  private:
    ui::Edit m_nameEdit;
};
