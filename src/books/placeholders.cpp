// Commands whose real bodies arrive with the Book management work.
#include "app/midiplayDlg.h"
#include "resources/templates.h"

CDupFileDlg::CDupFileDlg() : ui::Dialog(kDupFileTemplate) {}
CRenameDlg::CRenameDlg() : ui::Dialog(kRenameFileTemplate) {}
CBookManageDlg::CBookManageDlg() : ui::Dialog(kBookManageTemplate) {}

void CMidiplayDlg::OnAdd() {}
void CMidiplayDlg::OnDblClkAvailableList() {}
void CMidiplayDlg::AddFileToBook(const std::string&) {}
void CMidiplayDlg::OverwriteSong(const std::string&) {}
int CMidiplayDlg::CopyFileToBook(const std::string&, const std::string&) {
    return 0;
}
void CMidiplayDlg::OnDelete() {}
// False means no entry left the song list, so a caller walking a selection must not shift its
// later positions.
bool CMidiplayDlg::DeleteSong(int) {
    return false;
}
void CMidiplayDlg::OnRename() {}
// The empty string means no new name was given; a caller must stop on it before building a path.
std::string CMidiplayDlg::AskNewName(const std::string&) {
    return {};
}
