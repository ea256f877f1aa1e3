// What the Book commands (adding, removing and renaming songs, the Book Management dialog) need
// of the main window, which implements it: the home and the current Book, the lists and
// buttons they work on, the Book's size, and the window's operations they call. The commands
// take this interface, never the window itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "workspace/book_places.h"

class CDupFileDlg;
class CRenameDlg;
namespace ui {
class Button;
class ComboBox;
class Dialog;
class ListBox;
}  // namespace ui

namespace books {

class BookWindow {
  public:
    // The window: the owner of the boxes and dialogs a command shows.
    virtual ui::Dialog& Window() = 0;

    // The home directory, and the name of the current Book (set by the Book Management dialog
    // before it calls OnSelchangeBookCombo).
    virtual const std::string& Home() const = 0;
    virtual std::string& CurrentBook() = 0;
    workspace::BookPlaces CurrentBookPlaces() {
        return workspace::BookPlaces::Of(Home(), CurrentBook());
    }

    // The Book selector, the available-files list and the song list, which the commands keep
    // in byte order through InsertSong.
    virtual ui::ComboBox& BookCombo() = 0;
    virtual ui::ListBox& FileList() = 0;
    virtual ui::ListBox& SongList() = 0;
    // Inserts a song name into the song list in byte order; returns its index.
    virtual int InsertSong(const std::string& name) = 0;
    // The folder selected in the folder tree, when one is.
    virtual std::optional<std::string> SelectedFolder() const = 0;
    virtual ui::Button& AddButton() = 0;
    virtual ui::Button& DeleteButton() = 0;
    virtual ui::Button& RenameButton() = 0;

    // The current Book's size in bytes, and the "Overwrite All" flag of the running add.
    virtual std::int32_t& BookBytes() = 0;
    virtual std::int32_t& OverwriteAll() = 0;
    // The dialogs the window keeps for the whole run.
    virtual CDupFileDlg& DupFileDlg() = 0;
    virtual CRenameDlg& RenameFileDlg() = 0;

    // The window's operations.
    virtual void ShowBookSize(std::int32_t bytes) = 0;
    virtual void MarkBookChanged(const std::string& bookName, bool changed) = 0;
    virtual void OnSelchangeBookCombo() = 0;
    virtual void OnRefresh() = 0;

  protected:
    ~BookWindow() = default;
};

}  // namespace books
