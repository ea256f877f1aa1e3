// Adding songs needs the MIDI conversions; until they are built, the add commands do nothing.
#include "app/midiplayDlg.h"

void CMidiplayDlg::OnAdd() {}
void CMidiplayDlg::OnDblClkAvailableList() {}
void CMidiplayDlg::AddFileToBook(const std::string&) {}
void CMidiplayDlg::OverwriteSong(const std::string&) {}
int CMidiplayDlg::CopyFileToBook(const std::string&, const std::string&) {
    return 0;
}
