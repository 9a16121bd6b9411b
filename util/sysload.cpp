#include "util/sysload.h"

#include "util/path.h"
#include "util/text.h"

namespace {

typedef BOOL(WINAPI* SetDefaultDllDirectoriesFn)(DWORD);
typedef BOOL(WINAPI* SetDllDirectoryFn)(LPCSTR);

// The process-wide search is the system folder alone (newer systems, or
// older ones with the loader update).
bool SearchIsSystemOnly;

}  // namespace

FARPROC SystemEntry(const char* module, const char* name)
{
    HMODULE loaded = GetModuleHandleA(module);
    return loaded ? GetProcAddress(loaded, name) : NULL;
}

void RestrictLibrarySearch()
{
    SetDefaultDllDirectoriesFn setDefault =
        (SetDefaultDllDirectoriesFn)(void*)SystemEntry("kernel32.dll", "SetDefaultDllDirectories");
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) SearchIsSystemOnly = true;
    // Where that is missing, the current directory at least leaves the search.
    SetDllDirectoryFn setDirectory = (SetDllDirectoryFn)(void*)SystemEntry("kernel32.dll", "SetDllDirectoryA");
    if (setDirectory) (void)setDirectory("");
}

bool BuildSystemPath(const char* name, char* dst, size_t size)
{
    char folder[MAX_PATH];
    UINT n = GetSystemDirectoryA(folder, sizeof folder);
    bool ok = n > 0 && n < sizeof folder && CopyText(dst, size, folder) && AppendSlash(dst, size) &&
              AppendText(dst, size, name);
    if (!ok && size > 0) dst[0] = 0;
    return ok;
}

HMODULE LoadSystemLibrary(const char* name)
{
    char path[MAX_PATH + 32];
    if (!BuildSystemPath(name, path, sizeof path)) return NULL;
    // Without the system-only search, the altered search path starts the
    // library's own imports in its folder instead of beside the program.
    return LoadLibraryExA(path, NULL, SearchIsSystemOnly ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH);
}
