// The application: creates the shared dialog font, runs the main window modally, and ends
// when the main window ends.
#pragma once

class CMidiplayApp {
  public:
    // Runs the program; always false, so that the program ends when it returns.
    bool InitInstance();
};

// Sets the application's title from the executable's name and runs the application; returns
// the process's exit status.
int RunMidiplayApp();
