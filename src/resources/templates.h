// The program's dialog templates, the accelerator table and the strings, as data.
#pragma once

#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ui/dialog_template.h"

extern const ui::DialogTemplate kAboutTemplate;          // 100
extern const ui::DialogTemplate kMainTemplate;           // 102
extern const ui::DialogTemplate kDupFileTemplate;        // 142
extern const ui::DialogTemplate kRenameFileTemplate;     // 144
extern const ui::DialogTemplate kUserTemplate;           // 150
extern const ui::DialogTemplate kNewUserTemplate;        // 151
extern const ui::DialogTemplate kBookManageTemplate;     // 156
extern const ui::DialogTemplate kBookNameTemplate;       // 158
extern const ui::DialogTemplate kBookDuplicateTemplate;  // 159

// Accelerator table 149: F5 and Ctrl+R both refresh.
const std::vector<ui::Accelerator>& MainAccelerators();
// How the main window's controls follow its size, in template order: the folder tree and both
// lists share the extra room, the buttons between them keep their places beside the lists.
const std::vector<ui::ControlStretch>& MainStretch();
// A string resource, or "" for an unknown id.
std::string LoadStringResource(int id);
// Registers the program's images with the dialog framework.
void RegisterImages();
