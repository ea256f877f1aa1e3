// The Qt host's file dialog: Qt's own dialog over the window that asks.
#include <QDir>
#include <QFileDialog>

#include "ui/qt/dialog_window.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/qt_host.h"

namespace ui::qt {

std::optional<std::string> QtHost::ChooseFileToOpen(const OpenFileRequest& request) {
    QWidget* parent = request.owner ? WindowOf(*request.owner) : nullptr;
    if (!parent)
        parent = ActiveWindow();
    // The pattern matches in any letter case, as the program's own listings do.
    const QString pattern = ToQString(request.pattern);
    const QString filter =
        ToQString(request.filterName) + " (" + pattern.toLower() + " " + pattern.toUpper() + ")";
    QString path =
        QFileDialog::getOpenFileName(parent, ToQString(request.title), QDir::homePath(), filter);
    if (path.isEmpty())
        return std::nullopt;
    return FromQString(path);
}

}  // namespace ui::qt
