/*
 * Caches the command line as wide text and the switches after the program's path as UTF-8, and
 * converts a counted piece of UTF-8 back to wide text. SwitchTextUtf8 starts from
 * WholeCommandLine, and each keeps its first result in a static pointer, so pointers taken into
 * the text stay good for the run.
 */
#include "app/commandline.h"

#include <limits.h>
#include <stdlib.h>

#include "app/switches.h"
#include "util/platform.h"
#include "util/programpath.h"

namespace {

// text as UTF-8 in memory of its own; NULL without the memory for it.
char* ToUtf8(const WCHAR* text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    char* utf8 = n > 0 ? (char*)malloc((size_t)n) : NULL;
    if (utf8 && WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, n, NULL, NULL) != n) utf8[0] = 0;
    return utf8;
}

WCHAR* Widen(const char* ansi)
{
    int n = MultiByteToWideChar(CP_ACP, 0, ansi, -1, NULL, 0);
    WCHAR* wide = n > 0 ? (WCHAR*)malloc((size_t)n * sizeof(WCHAR)) : NULL;
    if (wide && MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, n) != n) wide[0] = 0;
    return wide;
}

}  // namespace

const WCHAR* WholeCommandLine()
{
    static const WCHAR* line;
    if (line) return line;
    const char* ansi = IsNtFamily() ? NULL : GetCommandLineA();
    const WCHAR* wide = IsNtFamily() ? GetCommandLineW() : ansi ? Widen(ansi) : NULL;
    line = wide ? wide : L"";
    return line;
}

const char* SwitchTextUtf8()
{
    static const char* text;
    if (text) return text;
    char* whole = ToUtf8(WholeCommandLine());
    if (!whole) return text = "";
    WCHAR self[1024];
    char* own = GetProgramPathW(self, sizeof self / sizeof self[0]) ? ToUtf8(self) : NULL;
    // text points into whole, so whole must not be freed; own is only compared and can go.
    text = CommandTail(whole, own);
    free(own);
    return text;
}

bool Utf8ToWide(const char* text, size_t length, WCHAR* dst, size_t size)
{
    dst[0] = 0;
    if (length == 0) return true;
    if (length >= (size_t)INT_MAX) return false;
    // A counted input gets no terminator from the call, so size - 1 keeps one character free for
    // the zero.
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, (int)length, dst, (int)size - 1);
    if (n <= 0) {
        dst[0] = 0;
        return false;
    }
    dst[n] = 0;
    return true;
}
