/* Stands in for a program that keeps a file of the installation open:
   "holder.exe <file> <log>" opens the file without delete sharing, appends
   "holds <file>" (or "missing <file>" when it cannot) to the log and, while
   it holds the file, waits to be ended. Before that it appends "pid <n>",
   its process id, for scripts that cannot read it otherwise. */
#include <windows.h>
#include <stdlib.h>
#include <string.h>

static void Append(const char* log, const char* what, const char* file)
{
    HANDLE f = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD written;
    WriteFile(f, what, (DWORD)strlen(what), &written, NULL);
    WriteFile(f, file, (DWORD)strlen(file), &written, NULL);
    WriteFile(f, "\r\n", 2, &written, NULL);
    CloseHandle(f);
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show)
{
    (void)inst; (void)prev; (void)cmd; (void)show;
    char pid[32];
    if (__argc < 3) return 2;
    wsprintfA(pid, "%lu", GetCurrentProcessId());
    Append(__argv[2], "pid ", pid);
    HANDLE held = CreateFileA(__argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (held == INVALID_HANDLE_VALUE) {
        Append(__argv[2], "missing ", __argv[1]);
        return 0;
    }
    Append(__argv[2], "holds ", __argv[1]);
    Sleep(INFINITE);
    return 0;
}
