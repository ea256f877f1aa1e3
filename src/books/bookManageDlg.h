// The Book Management dialog.
#pragma once

#include "ui/dialog.h"

class CBookManageDlg : public ui::Dialog {
  public:
    CBookManageDlg();
};
