// Books are the folders directly under the home directory; there is no other record of them.
#pragma once

#include <string>
#include <vector>

namespace ui {
class ComboBox;
}

namespace app {

// The Book names found in the home directory, in the order the listing returns them: the
// title (name up to its last ".") of every sub-folder, except "manual" and hidden folders.
std::vector<std::string> DiscoverBooks(const std::string& home);

// Fills `selector` with the Books of `home` and settles the current Book at start-up: the saved
// one when it is a Book of the home (letter case ignored; the Book then goes by its folder's
// spelling), else, as when no name is saved, "Book1" or the first Book; "Book1" is made when
// there is none. The choice is selected in `selector` and written to the settings.
void ChooseCurrentBook(ui::ComboBox& selector, const std::string& home, std::string& currentBook);

}  // namespace app
