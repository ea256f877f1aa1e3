// Delete and Rename of the main window: removing the selected songs from the current Book and
// giving one song a new name.
#pragma once

#include <string>

namespace books {

class BookWindow;

// "Delete": removes the songs selected in the song list.
void DeleteSelectedSongs(BookWindow& w);
// Removes the song at `position` of the song list from the Book; false when its file stays
// (said in a box). A song whose file has gone already makes the window read the Book again.
bool DeleteSong(BookWindow& w, int position);
// "Rename": gives the selected song the name the user types.
void RenameSelectedSong(BookWindow& w);
// Asks for a new name for the song `name` until the user gives one no song of the Book has, or
// cancels (""); the name comes back trimmed.
std::string AskNewName(BookWindow& w, const std::string& name);

}  // namespace books
