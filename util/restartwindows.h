// Restarting Windows when the user asks for it at the end of an uninstall.
#pragma once
#include <windows.h>

// The reason recorded: the system has none for an application's removal,
// so it is a planned one of an application's installation.
const DWORD kUninstallRestartReason =
    SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_INSTALLATION | SHTDN_REASON_FLAG_PLANNED;

// Asks the system to restart: on the NT family with the shutdown privilege
// enabled first (an administrator has it, disabled). False when the
// privilege cannot be enabled or the system refuses.
bool RestartWindows();
// The one call that restarts, alone in restartcall.cpp: a test build links
// a recorder in its place.
bool RequestSystemRestart(UINT flags, DWORD reason);
