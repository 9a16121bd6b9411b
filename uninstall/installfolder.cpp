#include "uninstall/installfolder.h"

#include <string.h>
#include <wchar.h>
#include "uninstall/listline.h"
#include "util/helpers.h"
#include "util/sysload.h"
#include "util/text.h"

namespace {

typedef DWORD(WINAPI* GetFinalPathFn)(HANDLE, LPWSTR, DWORD, DWORD);
typedef BOOL(WINAPI* SetFileInformationFn)(HANDLE, int, LPVOID, DWORD);
const int kFileDispositionInfo = 4;
struct DispositionInfo {
    BOOLEAN DeleteFile;
};

// Where a name really leads: newer systems tell it for an open handle.
GetFinalPathFn FinalPathEntry()
{
    return (GetFinalPathFn)(void*)SystemEntry("kernel32.dll", "GetFinalPathNameByHandleW");
}

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool ReadFinalPath(HANDLE h, WCHAR* dst)
{
    GetFinalPathFn get = FinalPathEntry();
    DWORD n = get ? get(h, dst, kEntryPathSize, 0) : 0;
    if (n == 0 || n >= kEntryPathSize) dst[0] = 0;
    return dst[0] != 0;
}

// Where name leads, following links; empty when the system cannot tell.
bool FinalPathOf(const char* name, WCHAR* dst)
{
    dst[0] = 0;
    if (!FinalPathEntry()) return false;
    // No access asked: a file that others hold open is looked at all the same.
    HANDLE h = CreateFileA(name, 0, kShareAll, NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = ReadFinalPath(h, dst);
    CloseHandle(h);
    return ok;
}

// True when path lies below the folder's real place.
bool IsBelowFolder(const InstallFolder& f, const WCHAR* path)
{
    size_t n = wcslen(f.Final);
    if (n == 0 || _wcsnicmp(path, f.Final, n) != 0) return false;
    if (f.Final[n - 1] == L'\\') return path[n] != 0;
    return path[n] == L'\\' && path[n + 1] != 0;
}

// The name part as the system has it (the long form, without the trailing
// dots and blanks it drops); the text's own name part when it is not there.
void ReadLongName(const char* full, char* name, size_t size)
{
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(full, &found);
    if (h != INVALID_HANDLE_VALUE) {
        FindClose(h);
        if (CopyText(name, size, found.cFileName)) return;
    }
    CopyText(name, size, FileNamePart(full));
    size_t n = strlen(name);
    while (n > 0 && (name[n - 1] == '.' || name[n - 1] == ' ')) name[--n] = 0;
}

// True when a folder on the way from the installation folder to the entry
// is a link or junction: what lies behind it is not the installation's.
bool PassesThroughLink(const InstallFolder& f, char* full)
{
    for (char* p = full + strlen(f.Folder); *p; p = NextChar(p)) {
        if (!IsPathSeparator(*p)) continue;
        char separator = *p;
        *p = 0;
        DWORD attributes = GetFileAttributesA(full);
        *p = separator;
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    }
    return false;
}

}  // namespace

FolderState EnterInstallFolder(InstallFolder& f)
{
    if (!GetProgramPath(f.Program, kEntryPathSize) || !GetProgramFolder(f.Folder, kEntryPathSize))
        return kFolderNone;
    if (!HasExactAnsiForm(f.Program) || !SetCurrentDirectoryA(f.Folder)) return kFolderUnusable;
    if (!AppendSlash(f.Folder, kEntryPathSize)) return kFolderUnusable;
    DWORD n = GetFullPathNameA(f.Folder, kEntryPathSize, f.Resolved, NULL);
    if (n == 0 || n >= kEntryPathSize) return kFolderUnusable;
    ReadLongName(f.Program, f.ProgramName, sizeof f.ProgramName);
    (void)FinalPathOf(f.Folder, f.Final);
    return kFolderEntered;
}

NameKind ExamineEntry(const InstallFolder& f, const char* line, char* full)
{
    if (!IsNameInsideFolder(line, LeadByteFlags())) return kNameRefused;
    if (!FormatText(full, kEntryPathSize, "%s%s", f.Folder, line)) return kNameRefused;
    char resolved[kEntryPathSize];
    DWORD n = GetFullPathNameA(full, kEntryPathSize, resolved, NULL);
    size_t folderLength = strlen(f.Resolved);
    if (n <= folderLength || n >= kEntryPathSize || memcmp(resolved, f.Resolved, folderLength) != 0)
        return kNameRefused;
    if (PassesThroughLink(f, full)) return kNameRefused;
    DWORD attributes = GetFileAttributesA(full);
    bool link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    // A link the attributes do not show (Wine's file links) still leads
    // elsewhere: the system tells where.
    WCHAR where[kEntryPathSize];
    if (attributes != INVALID_FILE_ATTRIBUTES && f.Final[0] && FinalPathOf(full, where) && !IsBelowFolder(f, where))
        return link ? kNameLink : kNameRefused;
    return link ? kNameLink : kNameInside;
}

bool RemoveLink(const InstallFolder& f, const char* full)
{
    SetFileInformationFn setInformation =
        (SetFileInformationFn)(void*)SystemEntry("kernel32.dll", "SetFileInformationByHandle");
    if (!FinalPathEntry() || !setInformation) {
        // Before file links existed: a junction, which RemoveDirectory
        // takes away itself.
        DWORD attributes = GetFileAttributesA(full);
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
               RemoveDirectoryA(full);
    }
    HANDLE h = CreateFileA(full, DELETE, kShareAll, NULL, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (h == INVALID_HANDLE_VALUE) return false;
    // The handle must be the link itself, below the folder under its own
    // name; a system that opened the target instead removes nothing.
    WCHAR where[kEntryPathSize];
    WCHAR own[kEntryPathSize];
    bool isLink = ReadFinalPath(h, where) && IsBelowFolder(f, where) &&
                  MultiByteToWideChar(CP_ACP, 0, FileNamePart(full), -1, own, kEntryPathSize) != 0;
    if (isLink) {
        size_t n = wcslen(where);
        size_t m = wcslen(own);
        isLink = n > m && where[n - m - 1] == L'\\' && _wcsicmp(where + n - m, own) == 0;
    }
    DispositionInfo remove = {TRUE};
    bool removed = isLink && setInformation(h, kFileDispositionInfo, &remove, sizeof remove);
    CloseHandle(h);
    return removed;
}

bool IsRemovedLater(const InstallFolder& f, const char* full)
{
    char name[MAX_PATH];
    ReadLongName(full, name, sizeof name);
    return CompareNamesNoCase(name, f.ProgramName) == 0 || CompareNamesNoCase(name, kListName) == 0;
}
