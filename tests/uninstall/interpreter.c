/* Stands in for the command interpreter: appends to "<its path>.log" its
   command line and how it was started (the show flags, what its standard
   output is, its current directory), so that a test sees the start without
   any script running. With QZ_HOLDER_EVENT set it then keeps running (at
   most a minute) until that event is set: a test looks at the script while
   its interpreter has it. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

static const char* KindOf(HANDLE h)
{
    if (h == NULL || h == INVALID_HANDLE_VALUE) return "none";
    switch (GetFileType(h)) {
    case FILE_TYPE_CHAR: return "char";
    case FILE_TYPE_DISK: return "disk";
    case FILE_TYPE_PIPE: return "pipe";
    default: return "unknown";
    }
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show)
{
    char path[MAX_PATH + 8];
    char line[4096];
    char cwd[MAX_PATH];
    STARTUPINFOA si;
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    (void)inst; (void)prev; (void)cmd; (void)show;
    if (n == 0 || n >= MAX_PATH) return 2;
    strcat(path, ".log");
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    GetStartupInfoA(&si);
    if (GetCurrentDirectoryA(sizeof cwd, cwd) >= sizeof cwd) cwd[0] = 0;
    _snprintf(line, sizeof line, "%s\r\nflags=%lx show=%u stdout=%s cwd=%s\r\n", GetCommandLineA(),
              (unsigned long)si.dwFlags, (unsigned)si.wShowWindow, KindOf(GetStdHandle(STD_OUTPUT_HANDLE)), cwd);
    line[sizeof line - 1] = 0;
    HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE) return 3;
    DWORD written;
    WriteFile(f, line, (DWORD)strlen(line), &written, NULL);
    CloseHandle(f);
    char event[128];
    n = GetEnvironmentVariableA("QZ_HOLDER_EVENT", event, sizeof event);
    if (n == 0 || n >= sizeof event) return 0;
    HANDLE go = CreateEventA(NULL, TRUE, FALSE, event);
    return go && WaitForSingleObject(go, 60000) == WAIT_OBJECT_0 ? 0 : 5;
}
