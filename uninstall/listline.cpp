#include "uninstall/listline.h"

ListLineKind ReadListLine(FILE* list, char* line, size_t size)
{
    size_t used = 0;
    bool fits = size > 0;
    bool zero = false;
    int c = getc(list);
    if (c == EOF) {
        if (size > 0) line[0] = 0;
        return kListEnd;
    }
    for (; c != EOF && c != '\n'; c = getc(list)) {
        if (c == 0) zero = true;
        if (fits && used + 1 < size)
            line[used++] = (char)c;
        else
            fits = false;
    }
    if (size > 0) line[used] = 0;
    if (!fits || zero) {
        if (size > 0) line[0] = 0;
        return kListLineSkipped;
    }
    return kListLineRead;
}

static bool IsSlash(char c) { return c == '\\' || c == '/'; }

// A component of dots alone (with blanks, which Windows drops at its end)
// names the folder itself or one above it once it has two dots.
static bool IsDotsComponent(const char* begin, const char* end)
{
    int dots = 0;
    for (const char* p = begin; p < end; ++p) {
        if (*p == '.')
            ++dots;
        else if (*p != ' ')
            return false;
    }
    return dots >= 2;
}

bool IsNameInsideFolder(const char* name)
{
    if (!name[0] || IsSlash(name[0])) return false;
    // Trail bytes of the double-byte code pages are never ':', '.' or '/';
    // one can be '\', which only splits a component more finely here: a
    // stricter answer, never a looser one.
    const char* start = name;
    for (const char* p = name;; ++p) {
        if (*p == ':') return false;
        if (*p == 0 || IsSlash(*p)) {
            if (IsDotsComponent(start, p)) return false;
            if (*p == 0) break;
            start = p + 1;
        }
    }
    return true;
}
