// The Rename File dialog: shows a song's present name and asks for its new one.
#pragma once

#include <string>

#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/edit.h"

class CRenameDlg : public ui::Dialog {
  public:
    CRenameDlg();
    ~CRenameDlg() override;

    ui::Edit m_currentNameEdit;  // read-only
    ui::StaticText m_currentNameLabel;
    ui::Edit m_newNameEdit;
    ui::StaticText m_newNameLabel;
    std::string m_newName;
    std::string m_currentName;

  protected:
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnInitDialog() override;
};
