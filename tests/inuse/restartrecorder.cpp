// The test build's restart: instead of restarting Windows it appends what
// the program asked for, and whether its shutdown privilege was enabled at
// that moment, to the file QZ_RESTART_RECORD names:
// "flags=<hex> reason=<hex> privilege=enabled|disabled|none".
// Without the variable it restarts nothing either.
#include <windows.h>
#include <stdio.h>
#include "util/restartwindows.h"

namespace {

const char* ShutdownPrivilegeState()
{
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "none";
    PRIVILEGE_SET asked = {};
    asked.PrivilegeCount = 1;
    asked.Control = PRIVILEGE_SET_ALL_NECESSARY;
    BOOL enabled = FALSE;
    bool known = LookupPrivilegeValueA(NULL, SE_SHUTDOWN_NAME, &asked.Privilege[0].Luid) &&
                 PrivilegeCheck(token, &asked, &enabled);
    CloseHandle(token);
    return !known ? "none" : enabled ? "enabled" : "disabled";
}

}  // namespace

bool RequestSystemRestart(UINT flags, DWORD reason)
{
    char path[1024], line[128];
    DWORD n = GetEnvironmentVariableA("QZ_RESTART_RECORD", path, sizeof path);
    if (n == 0 || n >= sizeof path) return false;
    snprintf(line, sizeof line, "flags=%#x reason=%#lx privilege=%s\r\n", flags, (unsigned long)reason,
             ShutdownPrivilegeState());
    HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(f, line, (DWORD)strlen(line), &written, NULL) && written == strlen(line);
    CloseHandle(f);
    return ok;
}
