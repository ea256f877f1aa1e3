// The Book To Duplicate dialog: shows the Book to copy and asks for the new Book's name.
#pragma once

#include <string>

#include "ui/dialog.h"
#include "ui/edit.h"

class CBookDuplicateDlg : public ui::Dialog {
  public:
    CBookDuplicateDlg();

    ui::Edit m_newNameEdit;
    ui::Edit m_sourceEdit;  // read-only
    std::string m_newName;
    // The Book to copy, set before each showing.
    std::string m_source;
    // After OK: the Book that is copied.
    std::string m_sourceShown;

  protected:
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnInitDialog() override;
};
