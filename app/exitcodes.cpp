#include "app/exitcodes.h"

int ExitCodeOf(UninstallEnd end)
{
    switch (end) {
    case kUninstallDone:
        return kExitSuccess;
    case kUninstallRestart:
        return kExitRestartNeeded;
    case kUninstallDeclined:
        return kExitDeclined;
    case kUninstallBusy:
        return kExitBusy;
    case kUninstallRefused:
    case kUninstallFailed:
    case kUninstallProgramLeft:
        break;
    }
    return kExitFailed;
}
