#include "util/listline.h"

#include "util/chars.h"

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
    for (; c != EOF && c != '\n' && c != '\r'; c = getc(list)) {
        if (c == 0) zero = true;
        if (fits && used + 1 < size)
            line[used++] = (char)c;
        else
            fits = false;
    }
    if (c == '\r') {
        int next = getc(list);
        if (next != '\n' && next != EOF) (void)ungetc(next, list);
    }
    if (size > 0) line[used] = 0;
    if (!fits || zero) {
        if (size > 0) line[0] = 0;
        return kListLineSkipped;
    }
    return kListLineRead;
}

bool SkipByteOrderMark(FILE* list)
{
    static const unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
    for (unsigned char m : kMark) {
        if (getc(list) != m) {
            (void)fseek(list, 0, SEEK_SET);
            return false;
        }
    }
    return true;
}

// Characters no file name holds; the wildcards would let a lookup by this
// name find other files.
static bool IsForbidden(unsigned char c)
{
    return c < 0x20 || c == ':' || c == '*' || c == '?' || c == '<' || c == '>' || c == '"';
}

// No double-byte code page has trail bytes below 0x40: a lead byte before
// one of those (or at the end) forms no character, and the system's reading
// may drop it. Such text names no file the installer wrote.
static bool FormsNoCharacter(const bool* leadBytes, const char* p)
{
    return leadBytes && leadBytes[(unsigned char)*p] && (unsigned char)p[1] < 0x40;
}

// A lead byte before a backslash: one character where the backslash is a
// trail byte, a dropped byte and a separator where it is none.
static bool MayVanish(const bool* leadBytes, const char* p)
{
    return leadBytes && leadBytes[(unsigned char)*p] && p[1] == '\\';
}

enum ComponentKind { kComponentSelf, kComponentUp, kComponentName };

// Windows drops trailing dots and blanks: a component of dots and blanks
// alone is the folder itself with one dot, the one above with more.
static ComponentKind KindOf(const char* begin, const char* end, const bool* leadBytes)
{
    int dots = 0;
    for (const char* p = begin; p < end; ++p) {
        if (*p == '.')
            ++dots;
        else if (*p != ' ' && !MayVanish(leadBytes, p))
            return kComponentName;
    }
    return dots >= 2 ? kComponentUp : kComponentSelf;
}

bool IsNameInsideFolder(const char* name, const bool* leadBytes)
{
    if (!name[0] || IsPathSeparator(name[0])) return false;
    // Every backslash splits here, also one that a double-byte code page
    // reads as a trail byte: that only makes components shorter, so the
    // answer is stricter, never looser.
    bool below = false;
    const char* start = name;
    for (const char* p = name;; ++p) {
        if (IsForbidden((unsigned char)*p) && *p != 0) return false;
        if (FormsNoCharacter(leadBytes, p)) return false;
        // A whole double-byte character: its trail byte is no character of
        // its own (a backslash one still splits, see above).
        if (*p && leadBytes && leadBytes[(unsigned char)*p] && p[1] != '\\') {
            ++p;
            continue;
        }
        if (*p == 0 || IsPathSeparator(*p)) {
            ComponentKind kind = KindOf(start, p, leadBytes);
            if (kind == kComponentUp) return false;
            if (kind == kComponentName) below = true;
            if (*p == 0) break;
            start = p + 1;
        }
    }
    return below;
}
