// Names for temporary files: the only way the program names one.
#pragma once

#include <optional>
#include <string>

namespace platform {

// A new name "<dir>/sorvanetmp<n>" that no existing file has. The folder is the one named by
// TMP when it exists, else the system's temporary folder, else "/", else ".". No name when all
// numbers are taken or the name would exceed 260 characters. The file is not created. The
// first call of a run removes what killed runs left there (see temp_name.cpp).
std::optional<std::string> MakeTempName();

}  // namespace platform
