// The Duplicate Filename dialog.
#pragma once

#include <string>

#include "ui/dialog.h"

class CDupFileDlg : public ui::Dialog {
  public:
    CDupFileDlg();
    std::string m_name;
    std::string m_newName;
};
