// A font as a template names it: face and size in points. Hosts map the face to one they have.
#pragma once

#include <string>

namespace ui {

struct Font {
    std::string face;
    int pointSize = 8;
    bool operator==(const Font&) const = default;
};

}  // namespace ui
