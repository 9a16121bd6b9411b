// The exit codes a deployment tool reads, the codes Windows Installer gives
// for the same ends. Free of windows.h.
#pragma once
#include "uninstall/uninstall.h"

enum ExitCode {
    kExitSuccess = 0,        // setup, wait, warning; an uninstall that is done
    kExitRestartNeeded = 3010,
    kExitDeclined = 1602,    // the user answered No
    kExitFailed = 1603,      // refused, or a part could not be removed
    kExitBusy = 1618,        // another uninstall of the installation is running
    kExitBadCommandLine = 1639,  // a switch not understood: nothing was done
};

int ExitCodeOf(UninstallEnd end);
