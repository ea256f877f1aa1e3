// Adding songs to the current Book ("Add -->", a double-click in the available-files list, and
// files dropped on the song list).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace books {

class BookWindow;
struct SongSource;

// At most this many selected files make one "Add -->" batch.
inline constexpr int kMaxSelectedItems = 10000;
// A Book holds at most this many songs after an "Add -->".
inline constexpr int kMaxBookSongs = 400;

// "Add -->": the files selected in the available-files list, in one batch.
void AddSelectedFiles(BookWindow& w);
// A double-click: the file at the available-files list's caret.
void AddFileAtCaret(BookWindow& w);
// Adds the file of an entry of the available list: it is read once, and a file that holds a
// song is copied, or overwrites the song it clashes with, as the user says.
void AddFileToBook(BookWindow& w, const std::string& entry);
// Replaces the Book's song that clashes with the file of `entry`, read as `source`.
void OverwriteSong(BookWindow& w, const std::string& entry, const SongSource& source);
// The song of `source`, converted where it needs to be, written to the Book as `destination`;
// 1 when it was, 0 when not (said in a box).
int CopyFileToBook(BookWindow& w, const SongSource& source, const std::string& destination);
// Files and folders dropped on the song list, added as "Add -->" adds them; a folder brings
// its ".mid" and ".syx" files.
void AddDroppedFiles(BookWindow& w, const std::vector<std::string>& paths);

}  // namespace books

// The positions of the selected entries of the available-files list, filled at the start of
// an "Add -->" batch and worked through in order.
extern std::int32_t g_selectedItems[books::kMaxSelectedItems];
