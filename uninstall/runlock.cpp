#include "uninstall/runlock.h"

#include <string.h>
#include <wchar.h>

#include "util/helpers.h"
#include "util/text.h"

namespace {

// Sessions have their own names from NT 5 on; a run in another session
// (a deployment service, a second user) must meet the same object.
bool NamesHaveSessions() { return NtMajorVersion() >= 5; }

// The 9x family, which has no links and no file ids of folders: FNV-1a
// over the upper-cased name of the folder as the system resolves it (long
// names, no "." or ".."): one folder under two spellings is one
// installation.
unsigned long long HashFolderName(const InstallFolder& f)
{
    char ansi[kEntryPathSize];
    WCHAR name[kEntryPathSize];
    (void)CopyText(ansi, sizeof ansi, f.Resolved[0] ? f.Resolved : f.Folder);
    // The 9x family has ANSI names only: upper-cased as ANSI, before the wide form.
    (void)CharUpperBuffA(ansi, (DWORD)strlen(ansi));
    if (!MultiByteToWideChar(CP_ACP, 0, ansi, -1, name, kEntryPathSize)) name[0] = 0;
    DWORD length = (DWORD)wcslen(name);
    // The same folder with and without its last backslash.
    if (length > 0 && name[length - 1] == L'\\') --length;
    unsigned long long hash = 14695981039346656037ull;
    for (DWORD i = 0; i < length; ++i) {
        hash ^= (unsigned short)name[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// "<volume serial>-<file id>" of the checked folder, else the name's hash.
void FormatLockKey(const InstallFolder& f, const CheckedTree* tree, char* key, size_t size)
{
    if (tree) {
        const FolderIdentity& id = CheckedTreeIdentity(tree);
        (void)FormatText(key, size, "%08lx-%08lx%08lx", id.VolumeSerial, (unsigned long)(id.FileId >> 32),
                         (unsigned long)id.FileId);
        return;
    }
    unsigned long long hash = HashFolderName(f);
    (void)FormatText(key, size, "%08lx%08lx", (unsigned long)(hash >> 32), (unsigned long)hash);
}

}  // namespace

bool TakeRunLock(const InstallFolder& f, const CheckedTree* tree)
{
    char key[32];
    FormatLockKey(f, tree, key, sizeof key);
    char name[80];
    (void)FormatText(name, sizeof name, "%sQuonzel uninstall %s", NamesHaveSessions() ? "Global\\" : "", key);
    // Held until the process ends: the handle is never closed.
    HANDLE lock = CreateMutexA(NULL, FALSE, name);
    if (lock) return GetLastError() != ERROR_ALREADY_EXISTS;
    // One made by another user's run may be closed to this one.
    return GetLastError() != ERROR_ACCESS_DENIED;
}
