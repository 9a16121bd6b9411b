#include "uninstall/restart.h"

#include <windows.h>
#include <string.h>
#include "fileio/wholefile.h"
#include "uninstall/installfolder.h"
#include "util/path.h"
#include "util/platform.h"
#include "util/text.h"

namespace {

// Full names of the installation's files: the installation folder's size.
enum { kPathSize = kEntryPathSize };

// Writes the whole text into a new temporary file in folder; false (and no
// file left) when it cannot be written completely.
bool WriteTemporaryFile(const char* folder, const char* text, size_t length, char* temporary)
{
    if (!GetTempFileNameA(folder, "qzw", 0, temporary)) return false;
    if (WriteWholeFile(temporary, text, (DWORD)length)) return true;
    (void)DeleteFileA(temporary);  // the empty file GetTempFileNameA made, when it could not be opened
    return false;
}

// Puts the finished temporary in the place of path. The old file is kept
// under a backup name until the new one is there, and put back if that
// fails; the 9x family has no replacing move.
bool ReplaceWithTemporary(const char* path, const char* temporary, bool existed)
{
    if (!existed) return MoveFileA(temporary, path) != 0;
    char backup[kPathSize];
    if (!FormatText(backup, kPathSize, "%s.qzold", path)) return false;
    (void)DeleteFileA(backup);
    if (!MoveFileA(path, backup)) return false;
    if (!MoveFileA(temporary, path)) {
        (void)MoveFileA(backup, path);
        return false;
    }
    (void)DeleteFileA(backup);
    return true;
}

// Adds one "NUL=" line to [Rename] of wininit.ini, beside those already
// there: the profile cache is flushed first, so that the file holds every
// line other programs wrote, and the new text replaces it only once it is
// written whole.
bool AddWininitEntry(const char* windows, const char* wininit, const char* name)
{
    (void)WritePrivateProfileStringA(NULL, NULL, NULL, wininit);
    HANDLE f = CreateFileA(wininit, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    DWORD length = 0;
    if (f != INVALID_HANDLE_VALUE) {
        length = GetFileSize(f, NULL);
        if (length > (1u << 24)) {
            CloseHandle(f);
            return false;
        }
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return false;
    }
    bool existed = f != INVALID_HANDLE_VALUE;
    size_t size = length + strlen(name) + 32;
    char* text = (char*)HeapAlloc(GetProcessHeap(), 0, length + 1);
    char* out = (char*)HeapAlloc(GetProcessHeap(), 0, size);
    bool done = false;
    DWORD read = 0;
    if (text && out && (!existed || (ReadFile(f, text, length, &read, NULL) && read == length))) {
        if (existed) CloseHandle(f);
        f = INVALID_HANDLE_VALUE;
        size_t outLength = 0;
        char temporary[kPathSize];
        if (AddRenameEntry(text, length, name, out, size, &outLength) &&
            WriteTemporaryFile(windows, out, outLength, temporary)) {
            done = ReplaceWithTemporary(wininit, temporary, existed);
            if (!done) (void)DeleteFileA(temporary);
        }
    }
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    if (text) HeapFree(GetProcessHeap(), 0, text);
    if (out) HeapFree(GetProcessHeap(), 0, out);
    return done;
}

}  // namespace

bool ScheduleDeletion(const char* name)
{
    if (IsNtFamily()) return MoveFileExA(name, NULL, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
    char windows[kPathSize];
    char wininit[kPathSize];
    UINT n = GetWindowsDirectoryA(windows, kPathSize);
    if (n == 0 || n >= kPathSize || !CopyText(wininit, kPathSize, windows)) return false;
    if (!AppendSlash(wininit, kPathSize) || !AppendText(wininit, kPathSize, "wininit.ini")) return false;
    char shortName[kPathSize];
    DWORD s = GetShortPathNameA(name, shortName, kPathSize);
    if (s == 0 || s >= kPathSize) CopyText(shortName, kPathSize, name);
    // The profile writer keeps one NUL key only; it is the fallback when the
    // file cannot be read or written as a whole.
    return AddWininitEntry(windows, wininit, shortName) ||
           WritePrivateProfileStringA("Rename", "NUL", shortName, wininit) != 0;
}

