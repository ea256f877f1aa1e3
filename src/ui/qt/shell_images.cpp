/*
 * Turns the folder tree's image indexes into icons from the platform's icon provider, and merges
 * an item's two images into one QIcon with a normal and a selected mode, so that a view can switch
 * between them by itself.
 */
#include "ui/qt/shell_images.h"

#include <QFileIconProvider>

#include "ui/shell_icons.h"

namespace ui::qt {

QIcon ShellImageIcon(int index) {
    QFileIconProvider provider;
    QIcon icon;
    switch (index) {
        case kImageRoot:
        case kImageRootOpen:
            icon = provider.icon(QFileIconProvider::Drive);
            break;
        // The provider has no open-folder image; the folder image serves for both.
        case kImageFolder:
        case kImageFolderOpen:
            icon = provider.icon(QFileIconProvider::Folder);
            break;
        default:
            break;
    }
    return icon;
}

QIcon TreeItemIcon(int image, int selectedImage) {
    QIcon normal = ShellImageIcon(image);
    if (image == selectedImage)
        return normal;
    QIcon selected = ShellImageIcon(selectedImage);
    QIcon both;
    for (const QSize& size : normal.availableSizes()) {
        both.addPixmap(normal.pixmap(size), QIcon::Normal);
    }
    for (const QSize& size : selected.availableSizes()) {
        both.addPixmap(selected.pixmap(size), QIcon::Selected);
    }
    // An index outside the four yields a null icon with no sizes; when neither image adds a
    // pixmap, the plain icon goes back.
    return both.isNull() ? normal : both;
}

}  // namespace ui::qt
