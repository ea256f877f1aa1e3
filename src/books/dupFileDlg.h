// The Duplicate Filename dialog: a song being added clashes with a song of the Book. The user
// copies the file under another name, overwrites the song, overwrites every clash of the batch,
// or skips the file. The dialog ends with the id of the button pressed.
#pragma once

#include <string>

#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/list_box.h"

class CDupFileDlg : public ui::Dialog {
  public:
    CDupFileDlg();

    ui::Edit m_newNameEdit;
    ui::Button m_overwriteButton;
    ui::Button m_copyAsButton;
    // The song name that exists already, set before each showing; the dialog turns it into its
    // caption while opening.
    std::string m_name;
    // The name typed for "Copy File As...", at most 11 characters.
    std::string m_newName;
    // The Book's song list (the main window's): a name it holds is refused for Copy As.
    const ui::ListBox* m_songList = nullptr;

    void OnCopyAs();
    void OnOverwrite();
    void OnOverwriteAll();

  protected:
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnInitDialog() override;
};
