#include "uninstall/holders.h"

#include <restartmanager.h>
#include <string.h>
#include "util/helpers.h"
#include "util/sysload.h"
#include "util/text.h"

namespace {

typedef DWORD(WINAPI* RmStartSessionFn)(DWORD*, DWORD, WCHAR*);
typedef DWORD(WINAPI* RmEndSessionFn)(DWORD);
typedef DWORD(WINAPI* RmRegisterResourcesFn)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT, LPCWSTR*);
typedef DWORD(WINAPI* RmGetListFn)(DWORD, UINT*, UINT*, RM_PROCESS_INFO*, LPDWORD);
typedef DWORD(WINAPI* RmShutdownFn)(DWORD, ULONG, RM_WRITE_STATUS_CALLBACK);
typedef DWORD(WINAPI* RmRestartFn)(DWORD, DWORD, RM_WRITE_STATUS_CALLBACK);

// Names are registered in batches: one call per file would cost a call into
// the service per file of a large installation.
enum { kBatchChars = 16384, kBatchNames = 256, kNameChars = 1024 };

}  // namespace

struct HolderSession {
    HMODULE Library;
    DWORD Handle;
    RmEndSessionFn End;
    RmRegisterResourcesFn Register;
    RmGetListFn GetList;
    RmShutdownFn Shutdown;
    RmRestartFn Restart;
    WCHAR Batch[kBatchChars];
    LPCWSTR Names[kBatchNames];
    UINT Count;
    size_t Used;
};

namespace {

HolderSession TheSession;

FARPROC Entry(const HolderSession& s, const char* name) { return GetProcAddress(s.Library, name); }

void RegisterBatch(HolderSession* s)
{
    if (s->Count) (void)s->Register(s->Handle, s->Count, s->Names, 0, NULL, 0, NULL);
    s->Count = 0;
    s->Used = 0;
}

bool IsOwnProcess(const RM_PROCESS_INFO& info) { return info.Process.dwProcessId == GetCurrentProcessId(); }

// Adds "name\r\n" when it fits with room left for a closing "...".
bool AppendHolderName(char* names, size_t size, const WCHAR* wide)
{
    char name[CCH_RM_MAX_APP_NAME * 2 + 1];
    if (!WideToNarrow(wide, name, sizeof name) || !name[0]) return true;
    size_t used = strlen(names);
    if (used + strlen(name) + 2 + 4 > size) return false;
    return AppendText(names, size, name) && AppendText(names, size, "\r\n");
}

}  // namespace

HolderSession* StartHolderSession()
{
    if (!HasRestartManager()) return NULL;
    HolderSession* s = &TheSession;
    s->Library = LoadSystemLibrary("rstrtmgr.dll");
    if (!s->Library) return NULL;
    RmStartSessionFn start = (RmStartSessionFn)(void*)Entry(*s, "RmStartSession");
    s->End = (RmEndSessionFn)(void*)Entry(*s, "RmEndSession");
    s->Register = (RmRegisterResourcesFn)(void*)Entry(*s, "RmRegisterResources");
    s->GetList = (RmGetListFn)(void*)Entry(*s, "RmGetList");
    s->Shutdown = (RmShutdownFn)(void*)Entry(*s, "RmShutdown");
    s->Restart = (RmRestartFn)(void*)Entry(*s, "RmRestart");
    WCHAR key[CCH_RM_SESSION_KEY + 1];
    if (start && s->End && s->Register && s->GetList && s->Shutdown && s->Restart &&
        start(&s->Handle, 0, key) == ERROR_SUCCESS) {
        s->Count = 0;
        s->Used = 0;
        return s;
    }
    (void)FreeLibrary(s->Library);
    return NULL;
}

void AddHeldFile(HolderSession* s, const char* full)
{
    if (s->Count == kBatchNames || kBatchChars - s->Used < kNameChars) RegisterBatch(s);
    WCHAR* name = s->Batch + s->Used;
    int n = MultiByteToWideChar(CP_ACP, 0, full, -1, name, kNameChars);
    if (n == 0) return;  // a name longer than any listed one can be: not asked about
    s->Names[s->Count++] = name;
    s->Used += (size_t)n;
}

bool ListHolders(HolderSession* s, char* names, size_t size)
{
    RegisterBatch(s);
    names[0] = 0;
    UINT needed = 0, count = 0;
    DWORD reasons = 0;
    // Asked with no room first: the answer says how much the list needs.
    if (s->GetList(s->Handle, &needed, &count, NULL, &reasons) != ERROR_MORE_DATA || needed == 0) return false;
    RM_PROCESS_INFO* holders = (RM_PROCESS_INFO*)HeapAlloc(GetProcessHeap(), 0, needed * sizeof *holders);
    if (!holders) return false;
    count = needed;
    bool any = false, fits = true;
    if (s->GetList(s->Handle, &needed, &count, holders, &reasons) == ERROR_SUCCESS) {
        for (UINT i = 0; i < count && fits; ++i) {
            if (IsOwnProcess(holders[i])) continue;
            any = true;
            fits = AppendHolderName(names, size, holders[i].strAppName);
        }
    }
    if (!fits) (void)AppendText(names, size, "...");
    HeapFree(GetProcessHeap(), 0, holders);
    return any;
}

void CloseHolders(HolderSession* s)
{
    // Not forced: a program that asks its user to save keeps its files.
    (void)s->Shutdown(s->Handle, 0, NULL);
}

namespace {

// The programs started again inherit this process's current directory, the
// installation folder: started from the system folder instead, they do not
// keep the folder that is to go. The folder is this run's again afterwards.
void RestartFromSystemFolder(HolderSession* s)
{
    char saved[kNameChars], system[kNameChars];
    DWORD n = GetCurrentDirectoryA(sizeof saved, saved);
    UINT m = GetSystemDirectoryA(system, sizeof system);
    bool moved = n > 0 && n < sizeof saved && m > 0 && m < sizeof system && SetCurrentDirectoryA(system);
    (void)s->Restart(s->Handle, 0, NULL);
    if (moved) (void)SetCurrentDirectoryA(saved);
}

}  // namespace

void EndHolderSession(HolderSession* s, bool restart)
{
    if (restart) RestartFromSystemFolder(s);
    (void)s->End(s->Handle);
    (void)FreeLibrary(s->Library);
}
