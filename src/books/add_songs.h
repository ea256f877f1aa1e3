// Adding songs to the current Book ("Add -->" and a double-click in the available-files list).
#pragma once

#include <cstdint>

// At most this many selected files make one "Add -->" batch.
inline constexpr int kMaxSelectedItems = 10000;
// A Book holds at most this many songs after an "Add -->".
inline constexpr int kMaxBookSongs = 400;

// The positions of the selected entries of the available-files list, filled at the start of
// an "Add -->" batch and worked through in order.
extern std::int32_t g_selectedItems[kMaxSelectedItems];
