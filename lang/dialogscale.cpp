/*
 * Reads a "width*height" pair of percentages and applies one to a length, clamping so that extreme
 * numbers cannot overflow an int.
 */
#include "lang/dialogscale.h"

#include <limits.h>
#include <string.h>

static bool IsSpaceChar(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// atol without its undefined overflow.
static int ParseLong(const char* s)
{
    while (IsSpaceChar(*s)) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        // Clamping at each digit keeps the next multiplication in range; one above INT_MAX still
        // lets a negative number reach INT_MIN.
        if (v > (long long)INT_MAX + 1) v = (long long)INT_MAX + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    return (int)v;
}

bool ParseDialogScale(const char* value, int* width, int* height)
{
    const char* star = strchr(value, '*');
    if (star) {
        *width = ParseLong(value);
        *height = ParseLong(star + 1);
    } else {
        *width = 100;
        *height = 100;
    }
    return !(*width == 100 && *height == 100);
}

int ScaleLength(int v, int percent)
{
    const long long limit = 1000000000;
    // The division truncates toward zero: 75 at 110 percent gives 82.
    long long r = (long long)v * percent / 100;
    if (r > limit) return (int)limit;
    if (r < -limit) return (int)-limit;
    return (int)r;
}
