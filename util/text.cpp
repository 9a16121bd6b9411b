#include "util/text.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

bool CopyText(char* dst, size_t size, const char* src)
{
    if (size == 0) return false;
    size_t n = strlen(src);
    bool fits = n < size;
    if (!fits) n = size - 1;
    memmove(dst, src, n);
    dst[n] = 0;
    return fits;
}

bool AppendText(char* dst, size_t size, const char* src)
{
    size_t used = strnlen(dst, size);
    if (used >= size) return false;
    return CopyText(dst + used, size - used, src);
}

bool FormatText(char* dst, size_t size, const char* format, ...)
{
    if (size == 0) return false;
    va_list args;
    va_start(args, format);
    // msvcrt's _vsnprintf does not terminate a cut text; terminate it here.
    int n = vsnprintf(dst, size, format, args);
    va_end(args);
    dst[size - 1] = 0;
    return n >= 0 && (size_t)n < size;
}

bool HasSingleStringConversion(const char* format)
{
    int strings = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        if (p[1] != 's') return false;
        ++strings;
        ++p;
    }
    return strings == 1;
}

bool SplitNameFormat(const char* format, char* before, size_t beforeSize, char* after, size_t afterSize)
{
    if (beforeSize == 0 || afterSize == 0) return false;
    before[0] = after[0] = 0;
    if (!HasSingleStringConversion(format)) return false;
    char* dst = before;
    size_t room = beforeSize - 1;
    for (const char* p = format; *p; ++p) {
        if (*p == '%' && p[1] == 's') {
            *dst = 0;
            dst = after;
            room = afterSize - 1;
            ++p;
            continue;
        }
        if (room == 0) {
            *dst = 0;
            return false;
        }
        *dst++ = *p;
        --room;
        if (*p == '%') ++p;  // "%%": the second is skipped, one % stays
    }
    *dst = 0;
    return true;
}
