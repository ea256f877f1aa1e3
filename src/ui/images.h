// Images the program ships, by resource id, as XPM text (which every host can read without an
// extra image library).
#pragma once

namespace ui {

// The XPM lines of the image, or nullptr for an unknown id.
const char* const* XpmImage(int id);
// Registers the images of the program (the resources folder does this at start-up).
void RegisterXpmImage(int id, const char* const* xpm);

}  // namespace ui
