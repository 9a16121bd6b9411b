#include "util/programpath.h"

#include <wchar.h>

#include "util/path.h"
#include "util/platform.h"
#include "util/text.h"

bool GetProgramPath(char* dst, size_t size)
{
    DWORD n = size > 0 ? GetModuleFileNameA(NULL, dst, (DWORD)size) : 0;
    // A cut path would name another file: give nothing rather than that.
    if (n > 0 && n < size) return true;
    if (size > 0) dst[0] = 0;
    return false;
}

bool GetProgramPathW(WCHAR* dst, size_t size)
{
    DWORD n = size > 0 ? GetModuleFileNameW(NULL, dst, (DWORD)size) : 0;
    if (n > 0 && n < size) return true;
    if (size > 0) dst[0] = 0;
    return false;
}

bool GetProgramFolderW(WCHAR* dst, size_t size)
{
    if (!GetProgramPathW(dst, size)) return false;
    WCHAR* name = wcsrchr(dst, L'\\');
    if (!name) {
        dst[0] = 0;
        return false;
    }
    // A root keeps its backslash ("C:\", "\"), as StripFileName does.
    if (name == dst || (name == dst + 2 && dst[1] == L':')) ++name;
    *name = 0;
    return true;
}

bool HasExactAnsiForm(const char* programPath)
{
    if (!IsNtFamily()) return true;
    enum { kWidePathSize = 1024 };
    WCHAR wide[kWidePathSize];
    WCHAR back[kWidePathSize];
    if (!GetProgramPathW(wide, kWidePathSize)) return false;
    if (MultiByteToWideChar(CP_ACP, 0, programPath, -1, back, kWidePathSize) == 0) return false;
    return wcscmp(wide, back) == 0;
}

bool GetProgramFolder(char* dst, size_t size)
{
    if (!GetProgramPath(dst, size)) return false;
    if (FileNamePart(dst) == dst) {
        dst[0] = 0;
        return false;
    }
    StripFileName(dst);
    return true;
}

bool BuildSiblingOf(const char* path, const char* siblingName, char* dst, size_t size)
{
    bool ok = CopyText(dst, size, path);
    if (ok) {
        *FileNamePart(dst) = 0;
        ok = AppendText(dst, size, siblingName);
    }
    if (!ok && size > 0) dst[0] = 0;
    return ok;
}

bool BuildSiblingPath(const char* siblingName, char* dst, size_t size)
{
    char path[1024];
    if (!GetProgramPath(path, sizeof path) || !HasExactAnsiForm(path)) {
        if (size > 0) dst[0] = 0;
        return false;
    }
    return BuildSiblingOf(path, siblingName, dst, size);
}
