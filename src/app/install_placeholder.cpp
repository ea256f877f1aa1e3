// Commands whose real bodies arrive with the install work.
#include "app/midiplayDlg.h"

int CMidiplayDlg::MakePdb(int, std::string) {
    return -1;
}
void CMidiplayDlg::OnInstall() {}
