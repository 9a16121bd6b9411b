#include "util/restartwindows.h"

#include "util/platform.h"

namespace {

bool EnableShutdownPrivilege()
{
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    TOKEN_PRIVILEGES wanted = {};
    wanted.PrivilegeCount = 1;
    wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool enabled = LookupPrivilegeValueA(NULL, SE_SHUTDOWN_NAME, &wanted.Privileges[0].Luid) &&
                   AdjustTokenPrivileges(token, FALSE, &wanted, 0, NULL, NULL) &&
                   GetLastError() == ERROR_SUCCESS;  // ERROR_NOT_ALL_ASSIGNED: the token lacks it
    (void)CloseHandle(token);
    return enabled;
}

}  // namespace

bool RestartWindows()
{
    // The 9x family has no privileges; every process may restart it.
    if (IsNtFamily() && !EnableShutdownPrivilege()) return false;
    return RequestSystemRestart(EWX_REBOOT, kUninstallRestartReason);
}
