#include "util/helpers.h"

#include <string.h>
#include <wchar.h>

#include "util/text.h"

// Lead bytes of the ANSI code page, looked up once so that the walkers
// below never call into the system per character.
namespace {
struct LeadByteTable {
    bool Loaded;
    bool MultiByte;
    bool Lead[256];
};
LeadByteTable TheLeadByteTable;  // all zero until LoadLeadByteTable
}  // namespace

void LoadLeadByteTable()
{
    CPINFO info;
    info.MaxCharSize = 1;
    (void)GetCPInfo(CP_ACP, &info);
    TheLeadByteTable.MultiByte = info.MaxCharSize > 1u;
    for (int b = 0; b < 256; ++b) TheLeadByteTable.Lead[b] = IsDBCSLeadByte((BYTE)b) != 0;
    TheLeadByteTable.Loaded = true;
}

const bool* LeadByteFlags()
{
    if (!TheLeadByteTable.Loaded) LoadLeadByteTable();
    return TheLeadByteTable.MultiByte ? TheLeadByteTable.Lead : NULL;
}

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveColon(char c) { return c == ':'; }

const char* NextChar(const char* p)
{
    // Code that runs without the program's start-up (a test) looks it up here.
    if (!TheLeadByteTable.Loaded) LoadLeadByteTable();
    // A lead byte right before the terminator stands alone: stepping two
    // bytes would walk past the end of the string.
    if (TheLeadByteTable.MultiByte && TheLeadByteTable.Lead[(unsigned char)*p] && p[1] != 0) return p + 2;
    return p + 1;
}

char* NextChar(char* p) { return const_cast<char*>(NextChar(const_cast<const char*>(p))); }

const char* LastChar(const char* s)
{
    const char* last = s;
    for (const char* p = s; *p; p = NextChar(p)) last = p;
    return last;
}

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

const OSVERSIONINFOA& SystemVersion()
{
    static OSVERSIONINFOA info;
    if (info.dwOSVersionInfoSize == 0) {
        info.dwOSVersionInfoSize = sizeof info;
        (void)GetVersionExA(&info);
    }
    return info;
}

DWORD NtMajorVersion()
{
    const OSVERSIONINFOA& info = SystemVersion();
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT ? info.dwMajorVersion : 0;
}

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
