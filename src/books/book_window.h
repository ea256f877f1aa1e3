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

    // The home directory, and the name of the current Book.
    virtual const std::string& Home() const = 0;
    virtual const std::string& CurrentBook() const = 0;
    // Makes `name` the current Book; the Book Management dialog does so before it calls
    // OnSelchangeBookCombo.
    virtual void SelectBook(const std::string& name) = 0;
    workspace::BookPlaces CurrentBookPlaces() const {
        return workspace::BookPlaces::Of(Home(), CurrentBook());
    }

    // The Book selector, the available-files list and the song list, which the commands keep
    // in byte order through InsertSong.
    virtual ui::ComboBox& BookCombo() = 0;
    virtual ui::ListBox& FileList() = 0;
    virtual ui::ListBox& SongList() = 0;
    virtual const ui::ListBox& SongList() const = 0;
    // Inserts a song name into the song list in byte order; returns its index.
    virtual int InsertSong(const std::string& name) = 0;
    // The folder selected in the folder tree, when one is.
    virtual std::optional<std::string> SelectedFolder() const = 0;
    virtual ui::Button& AddButton() = 0;
    virtual ui::Button& DeleteButton() = 0;
    virtual ui::Button& RenameButton() = 0;

    // The current Book's size in bytes; AddToBookSize changes it by `delta` and shows the sum.
    virtual std::int32_t BookBytes() const = 0;
    virtual void AddToBookSize(std::int32_t delta) = 0;
    // The "Overwrite All" answer of the running add: once given, every further duplicate is
    // overwritten without asking; each add starts without it.
    virtual bool OverwriteAll() const = 0;
    virtual void SetOverwriteAll(bool on) = 0;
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
