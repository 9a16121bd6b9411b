#include "util/path.h"

#include <string.h>

#include "util/chars.h"
#include "util/leadbytes.h"
#include "util/platform.h"

bool IsDriveColon(char c) { return c == ':'; }

const char* FileNamePart(const char* path)
{
    const char* afterSeparator = NULL;
    for (const char* p = path; *p; p = NextChar(p))
        if (IsPathSeparator(*p)) afterSeparator = p + 1;
    if (afterSeparator) return afterSeparator;
    if (*path == 0) return path;
    if (IsDriveColon(path[1]) && NextChar(path) == path + 1) return path + 2;
    return path;
}

char* FileNamePart(char* path) { return const_cast<char*>(FileNamePart(const_cast<const char*>(path))); }

bool AppendSlash(char* path, size_t size)
{
    const char* q = LastChar(path);
    if (*q == 0 || *q == '\\') return true;
    size_t length = strlen(path);
    // The backslash and the terminator both need room: a path of size - 1
    // bytes has none left for them.
    if (length + 2 > size) return false;
    path[length] = '\\';
    path[length + 1] = 0;
    return true;
}

void StripFileName(char* path)
{
    char* q = FileNamePart(path);
    // A root keeps its separator: "C:\" and "\" stay as they are.
    if (q >= path + 2 && (!IsDriveColon(path[1]) || q >= path + 4)) --q;
    *q = 0;
}

char* TrimTrailingSpace(char* s)
{
    size_t n = strlen(s);
    while (n > 0) {
        char c = s[n - 1];
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t') break;
        s[--n] = 0;
    }
    return s;
}

int CompareNamesNoCase(const char* a, const char* b)
{
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a, -1, b, -1) - 2;
}

bool WideToNarrow(const wchar_t* wide, char* narrow, int size)
{
    if (WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, size, NULL, NULL) != 0) return true;
    // A failed conversion leaves no half-written name behind.
    if (size > 0) narrow[0] = 0;
    return false;
}

void CopyWide(wchar_t* dst, const wchar_t* src)
{
    while ((*dst++ = *src++) != 0) {
    }
}

static bool UseWideName(const wchar_t* wide) { return IsNtFamily() && wide && wide[0]; }

bool DeleteFileEither(const char* narrow, const wchar_t* wide)
{
    if (UseWideName(wide)) return DeleteFileW(wide) != 0;
    return DeleteFileA(narrow) != 0;
}

bool FileExistsEither(const char* narrow, const wchar_t* wide)
{
    DWORD attributes = UseWideName(wide) ? GetFileAttributesW(wide) : GetFileAttributesA(narrow);
    return attributes != INVALID_FILE_ATTRIBUTES;
}
