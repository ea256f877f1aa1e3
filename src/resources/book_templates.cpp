// Templates of the Book dialogs; their controls arrive with the Book management work.
#include "resources/resource.h"
#include "resources/templates.h"

const ui::DialogTemplate kDupFileTemplate{IDD_DUPFILE, "Duplicate Filename ", 200, 80, {}, 0, {}};
const ui::DialogTemplate kRenameFileTemplate{IDD_RENAMEFILE, "Rename File ", 228, 87, {}, 0, {}};
const ui::DialogTemplate kBookManageTemplate{IDD_BOOKMANAGE, "Book Management", 200, 120, {}, 0, {}};
