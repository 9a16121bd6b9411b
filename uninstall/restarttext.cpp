#include "uninstall/restart.h"

#include <string.h>
#include "util/chars.h"

// Length of the line at p (up to, not including, its line feed).
static size_t LineLength(const char* p, const char* end)
{
    const char* q = p;
    while (q < end && *q != '\n') ++q;
    return (size_t)(q - p);
}

// True when the line is a section header; name and nameLength receive the name.
static bool IsSectionHeader(const char* p, size_t n, const char** name, size_t* nameLength)
{
    size_t i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\t')) ++i;
    if (i >= n || p[i] != '[') return false;
    size_t begin = ++i;
    while (i < n && p[i] != ']') ++i;
    if (i >= n) return false;
    *name = p + begin;
    *nameLength = i - begin;
    return true;
}

static bool IsBlankLine(const char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != '\t' && p[i] != '\r') return false;
    return true;
}

static bool IsRenameSection(const char* name, size_t n)
{
    static const char kRename[] = "rename";
    if (n != sizeof kRename - 1) return false;
    for (size_t i = 0; i < n; ++i)
        if (LowerAscii(name[i]) != kRename[i]) return false;
    return true;
}

bool AddRenameEntry(const char* text, size_t length, const char* name, char* out, size_t size,
                    size_t* outLength)
{
    const char* end = text + length;
    // Where the new line goes: after the last line of the [Rename] section
    // that is not blank, or at the end of the text with a new section.
    const char* insert = NULL;
    bool inSection = false;
    for (const char* p = text; p < end;) {
        size_t n = LineLength(p, end);
        const char* next = p + n < end ? p + n + 1 : end;
        const char* section;
        size_t sectionLength;
        if (IsSectionHeader(p, n, &section, &sectionLength)) {
            if (inSection) break;
            inSection = IsRenameSection(section, sectionLength);
            if (inSection) insert = next;
        } else if (inSection && !IsBlankLine(p, n)) {
            insert = next;
        }
        p = next;
    }
    bool newSection = insert == NULL;
    if (newSection) insert = end;
    // A last line without its line end gets one before the new line.
    bool needBreak = insert > text && insert[-1] != '\n';

    size_t head = (size_t)(insert - text);
    size_t nameLength = strlen(name);
    size_t total = length + (needBreak ? 2 : 0) + (newSection ? 10 : 0) + 4 + nameLength + 2;
    if (total + 1 > size) return false;
    char* o = out;
    memcpy(o, text, head);
    o += head;
    if (needBreak) { memcpy(o, "\r\n", 2); o += 2; }
    if (newSection) { memcpy(o, "[Rename]\r\n", 10); o += 10; }
    memcpy(o, "NUL=", 4); o += 4;
    memcpy(o, name, nameLength); o += nameLength;
    memcpy(o, "\r\n", 2); o += 2;
    memcpy(o, insert, length - head);
    o += length - head;
    *o = 0;
    *outLength = (size_t)(o - out);
    return true;
}
