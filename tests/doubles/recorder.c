/* Stands in for a program the product starts or opens: appends its own
   command line, one per line, to the file "<full path of this exe>.log",
   so a test can see which program was started and with which argument. */
#include <windows.h>
#include <string.h>

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show)
{
    char path[MAX_PATH + 8];
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    (void)inst; (void)prev; (void)cmd; (void)show;
    if (n == 0 || n >= MAX_PATH)
        return 2;
    strcat(path, ".log");
    HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return 3;
    const char* line = GetCommandLineA();
    DWORD written;
    WriteFile(f, line, (DWORD)strlen(line), &written, NULL);
    WriteFile(f, "\r\n", 2, &written, NULL);
    CloseHandle(f);
    return 0;
}
