// The application: creates the shared dialog font, runs the main window modally, and ends
// when the main window ends.
#pragma once

#include <string>
#include <vector>

class CMidiplayApp {
  public:
    // Runs the program; always false, so that the program ends when it returns.
    bool InitInstance();

    // Files named on the command line (as a desktop's "Open With" passes them), absolute:
    // added to the current Book once the window is up, as a drop of them is.
    std::vector<std::string> m_filesToAdd;
};

namespace app {

// Sets the application's title from the executable's name and runs the application with the
// program's arguments (`arguments`, without the program's own name: each names a file, relative
// to the working directory the program started in); returns the process's exit status.
int RunMidiplayApp(const std::vector<std::string>& arguments = {});

}  // namespace app
