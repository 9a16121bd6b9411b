#include "uninstall/script.h"

#include <string.h>
#include "util/text.h"

// Appends a quoted path; a percent sign would start a variable name in a
// batch file, the doubled one stands for itself. asFolder adds "\\*"
// inside the quotes: "if exist" is then true for a folder alone (a folder
// always holds "." and ".."; some interpreters take a bare trailing
// backslash as true for a file too).
static bool AppendQuotedPath(char* dst, size_t size, const char* path, bool asFolder = false)
{
    size_t used = strlen(dst);
    for (const char* p = path;; ++p) {
        bool first = p == path;
        bool last = *p == 0;
        size_t need = (first ? 1 : 0) + (last ? (asFolder ? 3 : 1) : *p == '%' ? 2 : 1);
        if (used + need >= size) return false;
        if (first) dst[used++] = '"';
        if (last) {
            if (asFolder) {
                dst[used++] = '\\';
                dst[used++] = '*';
            }
            dst[used++] = '"';
            dst[used] = 0;
            return true;
        }
        if (*p == '%') dst[used++] = '%';
        dst[used++] = *p;
    }
}

bool BuildNtRemovalScript(char* dst, size_t size, const char* program, const char* folder, const char* ping)
{
    if (size == 0) return false;
    dst[0] = 0;
    char limit[64];
    // A folder put at the program's path is never deleted into.
    bool fits = FormatText(limit, sizeof limit, " goto done\r\nset /a qzTries+=1\r\nif %%qzTries%% geq %d",
                           (int)kNtRemovalTries) &&
                AppendText(dst, size, "@echo off\r\nset qzTries=0\r\n:retry\r\nif exist ") &&
                AppendQuotedPath(dst, size, program, true) && AppendText(dst, size, " goto done\r\ndel ") &&
                AppendQuotedPath(dst, size, program) && AppendText(dst, size, "\r\nif not exist ") &&
                AppendQuotedPath(dst, size, program) && AppendText(dst, size, limit) &&
                AppendText(dst, size, " goto done\r\n") && AppendQuotedPath(dst, size, ping) &&
                AppendText(dst, size, " -n 2 127.0.0.1 >nul\r\ngoto retry\r\n:done\r\nrd ") &&
                AppendQuotedPath(dst, size, folder);
    if (!fits) dst[0] = 0;
    return fits;
}

bool BuildNinexRemovalScript(char* dst, size_t size, const char* program, const char* folder, const char* script)
{
    if (size == 0) return false;
    dst[0] = 0;
    bool fits = AppendText(dst, size, "@echo off\r\nstart /wait ") && AppendQuotedPath(dst, size, program) &&
                AppendText(dst, size, " /wait\r\n");
    for (int i = 0; i < kRemovalAttempts && fits; ++i)
        fits = AppendText(dst, size, "del ") && AppendQuotedPath(dst, size, program) &&
               AppendText(dst, size, "\r\nrd ") && AppendQuotedPath(dst, size, folder) &&
               AppendText(dst, size, "\r\nif not exist ") && AppendQuotedPath(dst, size, program) &&
               AppendText(dst, size, " goto done\r\n");
    fits = fits && AppendText(dst, size, ":done\r\nif exist ") && AppendQuotedPath(dst, size, program) &&
           AppendText(dst, size, " ") && AppendQuotedPath(dst, size, program) &&
           AppendText(dst, size, " /warning\r\ndel ") && AppendQuotedPath(dst, size, script);
    if (!fits) dst[0] = 0;
    return fits;
}
