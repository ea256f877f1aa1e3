// The desktop's images for the folder tree's image indexes (ui/shell_icons.h): the file-system
// root shows the platform icon provider's drive image, folders its folder image.
#pragma once

#include <QIcon>

namespace ui::qt {

QIcon ShellImageIcon(int index);
// An item's icon: `image` normally, `selectedImage` while the item is selected.
QIcon TreeItemIcon(int image, int selectedImage);

}  // namespace ui::qt
