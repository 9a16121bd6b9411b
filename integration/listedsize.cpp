#include "integration/listedsize.h"

#include <stdio.h>
#include <string.h>

#include "util/leadbytes.h"
#include "util/listline.h"
#include "util/path.h"
#include "util/text.h"

namespace {

enum { kPathSize = 1024, kLineSize = 2048 };

// A line of a list with a byte-order mark is UTF-8: its ANSI text, or false
// when it has none (such a name counts nothing).
bool ToAnsiName(char* line, bool utf8)
{
    if (!utf8) return true;
    WCHAR wide[kLineSize];
    BOOL lossy = FALSE;
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line, -1, wide, kLineSize) != 0 &&
           WideCharToMultiByte(CP_ACP, 0, wide, -1, line, kLineSize, NULL, &lossy) != 0 && !lossy;
}

unsigned long long SizeOf(const char* path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
    return ((unsigned long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

}  // namespace

bool ReadListedKiB(const char* folder, DWORD* kib)
{
    char path[kPathSize];
    if (!FormatText(path, sizeof path, "%sUninstall.lst", folder)) return false;
    FILE* list = fopen(path, "rb");
    if (!list) return false;
    bool utf8 = SkipByteOrderMark(list);
    unsigned long long bytes = 0;
    char line[kLineSize];
    ListLineKind kind;
    while ((kind = ReadListLine(list, line, sizeof line)) != kListEnd) {
        if (kind != kListLineRead || !ToAnsiName(line, utf8)) continue;
        TrimTrailingSpace(line);
        if (!IsNameInsideFolder(line, LeadByteFlags())) continue;
        if (FormatText(path, sizeof path, "%s%s", folder, line)) bytes += SizeOf(path);
    }
    fclose(list);
    unsigned long long k = (bytes + 1023) / 1024;
    *kib = k > 0xFFFFFFFFull ? 0xFFFFFFFFu : (DWORD)k;
    return true;
}
