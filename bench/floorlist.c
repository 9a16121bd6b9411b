#include "floorlist.h"

char* ReadFloorList(char* folder, DWORD size, DWORD* length)
{
    DWORD n = GetModuleFileNameA(NULL, folder, size);
    if (n == 0 || n >= size) return NULL;
    while (n > 0 && folder[n - 1] != '\\') --n;
    if (n + sizeof "Uninstall.lst" > size) return NULL;
    folder[n] = 0;
    lstrcatA(folder, "Uninstall.lst");
    HANDLE f = CreateFileA(folder, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    folder[n] = 0;
    if (f == INVALID_HANDLE_VALUE) return NULL;
    DWORD bytes = GetFileSize(f, NULL), got = 0;
    char* text = (char*)HeapAlloc(GetProcessHeap(), 0, bytes + 1);
    BOOL read = text && ReadFile(f, text, bytes, &got, NULL) && got == bytes;
    CloseHandle(f);
    if (!read) return NULL;
    text[bytes] = 0;
    *length = n;
    return text;
}

char* NextFloorLine(char** cursor)
{
    char* line = *cursor;
    if (!*line) return NULL;
    char* end = line;
    while (*end && *end != '\n') ++end;
    *cursor = *end ? end + 1 : end;
    if (end > line && end[-1] == '\r') --end;
    *end = 0;
    return line;
}

int RemoveListedPlainly(void)
{
    char path[2048];
    DWORD n = 0;
    char* text = ReadFloorList(path, sizeof path, &n);
    if (!text) return 2;
    for (char* line; (line = NextFloorLine(&text)) != NULL;) {
        if (*line && n + (DWORD)lstrlenA(line) < sizeof path) {
            lstrcpyA(path + n, line);
            if (!DeleteFileA(path)) (void)RemoveDirectoryA(path);
        }
    }
    return 0;
}
