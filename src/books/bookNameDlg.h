// The Book Name dialog: asks for the name of a new Book.
#pragma once

#include <string>

#include "ui/dialog.h"
#include "ui/edit.h"

class CBookNameDlg : public ui::Dialog {
  public:
    CBookNameDlg();

    ui::Edit m_nameEdit;
    // The typed name, as the user left it (not trimmed, not checked).
    std::string m_name;

  protected:
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnInitDialog() override;
};
