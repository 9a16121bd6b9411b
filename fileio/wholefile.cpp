/*
 * Writes a buffer out in one call and deletes what a failed attempt leaves behind.
 */
#include "fileio/wholefile.h"

bool WriteWholeFile(const char* path, const void* data, DWORD size)
{
    HANDLE w = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (w == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool done = WriteFile(w, data, size, &written, NULL) && written == size && FlushFileBuffers(w);
    // CloseHandle stands first, so a failed write cannot skip it.
    done = CloseHandle(w) && done;
    if (!done) (void)DeleteFileA(path);
    return done;
}
