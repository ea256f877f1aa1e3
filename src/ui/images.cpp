/*
 * A table from id to XPM lines that keeps only the pointers, so registered arrays must stay alive
 * as long as lookups happen.
 */
#include "ui/images.h"

#include <map>

namespace ui {
namespace {
// Built on first use, so registration works even during static initialisation.
std::map<int, const char* const*>& Images() {
    static std::map<int, const char* const*> images;
    return images;
}
}  // namespace

const char* const* XpmImage(int id) {
    auto it = Images().find(id);
    return it == Images().end() ? nullptr : it->second;
}

void RegisterXpmImage(int id, const char* const* xpm) {
    Images()[id] = xpm;
}

}  // namespace ui
