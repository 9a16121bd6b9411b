/* The floor of the uninstall case: the least a program can do to remove
   the listed tree. It reads Uninstall.lst beside itself in one piece and
   makes one pass over it in list order: DeleteFileA, and RemoveDirectoryA
   where that fails. No attributes, no second pass, no registry. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)instance; (void)previous; (void)commandLine; (void)show;
    char path[2048];
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    while (n > 0 && path[n - 1] != '\\') --n;
    path[n] = 0;
    lstrcatA(path, "Uninstall.lst");
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return 2;
    DWORD size = GetFileSize(f, NULL), got = 0;
    char* text = (char*)HeapAlloc(GetProcessHeap(), 0, size + 1);
    if (!text || !ReadFile(f, text, size, &got, NULL) || got != size) return 3;
    CloseHandle(f);
    text[size] = 0;
    for (char* line = text; *line;) {
        char* end = line;
        while (*end && *end != '\n') ++end;
        char* next = *end ? end + 1 : end;
        if (end > line && end[-1] == '\r') --end;
        *end = 0;
        if (*line && n + (DWORD)(end - line) < sizeof path) {
            lstrcpyA(path + n, line);
            if (!DeleteFileA(path)) (void)RemoveDirectoryA(path);
        }
        line = next;
    }
    return 0;
}
