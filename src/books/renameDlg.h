// The Rename File dialog.
#pragma once

#include <string>

#include "ui/dialog.h"

class CRenameDlg : public ui::Dialog {
  public:
    CRenameDlg();
    std::string m_newName;
    std::string m_currentName;
};
