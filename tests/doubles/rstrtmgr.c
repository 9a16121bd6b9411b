/* Stands in for the system's Restart Manager, which Wine only stubs: put in
   the prefix's system folder, it is the rstrtmgr.dll the program loads.
   With QZ_RMDOUBLE naming a folder it reads <folder>\holders.txt, one
   holder a line: "<pid>\t<program name>\t<file>\t<command line>". A holder
   is reported once its file is registered; RmShutdown ends it, RmRestart
   starts its command line. Every call is appended to <folder>\calls.log.
   With QZ_RMDOUBLE_GATE naming an event, RmRestart waits for it, the
   caller's messages still dispatched, so that a test sees the uninstall's
   windows at that moment. Without QZ_RMDOUBLE nothing holds
   anything and nothing is written. */
#include <windows.h>
#include <restartmanager.h>
#include <stdio.h>
#include <string.h>

enum { kMaxHolders = 8, kText = 1024 };

typedef struct {
    DWORD Pid;
    WCHAR Name[CCH_RM_MAX_APP_NAME + 1];
    WCHAR File[kText];
    char CommandLine[kText];
    BOOL Registered;
    BOOL Ended;
} Holder;

static Holder holders[kMaxHolders];
static int holderCount;
static char folder[MAX_PATH];

/* Appends text (lines ending in CR LF) to calls.log in one write. */
static void AppendToLog(const char* text, size_t length)
{
    char path[MAX_PATH + 16];
    if (!folder[0]) return;
    snprintf(path, sizeof path, "%s\\calls.log", folder);
    HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD written;
    WriteFile(f, text, (DWORD)length, &written, NULL);
    CloseHandle(f);
}

static void Log(const char* text)
{
    char line[kText + 16];
    int n = snprintf(line, sizeof line, "%s\r\n", text);
    if (n > 0) AppendToLog(line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
}

static void ReadHolders(void)
{
    char path[MAX_PATH + 16], line[4 * kText];
    DWORD n = GetEnvironmentVariableA("QZ_RMDOUBLE", folder, sizeof folder);
    if (n == 0 || n >= sizeof folder) {
        folder[0] = 0;
        return;
    }
    snprintf(path, sizeof path, "%s\\holders.txt", folder);
    FILE* f = fopen(path, "rb");
    if (!f) return;
    while (holderCount < kMaxHolders && fgets(line, sizeof line, f)) {
        char* fields[4];
        int k = 0;
        char* p = line;
        line[strcspn(line, "\r\n")] = 0;
        for (; k < 4; ++k) {
            fields[k] = p;
            p = strchr(p, '\t');
            if (!p) break;
            *p++ = 0;
        }
        if (k < 3) continue;
        Holder* h = &holders[holderCount++];
        h->Pid = (DWORD)strtoul(fields[0], NULL, 10);
        MultiByteToWideChar(CP_ACP, 0, fields[1], -1, h->Name, CCH_RM_MAX_APP_NAME + 1);
        MultiByteToWideChar(CP_ACP, 0, fields[2], -1, h->File, kText);
        lstrcpynA(h->CommandLine, fields[3], kText);
    }
    fclose(f);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) ReadHolders();
    return TRUE;
}

DWORD WINAPI RmStartSession(DWORD* session, DWORD flags, WCHAR key[])
{
    (void)flags;
    Log("RmStartSession");
    *session = 7;
    lstrcpyW(key, L"0123456789abcdef0123456789abcdef");
    return ERROR_SUCCESS;
}

DWORD WINAPI RmRegisterResources(DWORD session, UINT files, LPCWSTR names[], UINT apps, RM_UNIQUE_PROCESS* processes,
                                 UINT services, LPCWSTR serviceNames[])
{
    char line[64];
    (void)session; (void)apps; (void)processes; (void)services; (void)serviceNames;
    snprintf(line, sizeof line, "RmRegisterResources %u", files);
    Log(line);
    /* The names of one call in one write: a file opened per name would cost
       a large registration many times what the service's own bookkeeping does. */
    size_t size = (size_t)files * (kText + 8) + 1, used = 0;
    char* text = folder[0] ? (char*)HeapAlloc(GetProcessHeap(), 0, size) : NULL;
    for (UINT i = 0; i < files; ++i) {
        if (text) {
            char narrow[kText];
            WideCharToMultiByte(CP_ACP, 0, names[i], -1, narrow, sizeof narrow, NULL, NULL);
            used += (size_t)snprintf(text + used, size - used, "file %s\r\n", narrow);
        }
        for (int k = 0; k < holderCount; ++k)
            if (lstrcmpiW(holders[k].File, names[i]) == 0) holders[k].Registered = TRUE;
    }
    if (text) {
        AppendToLog(text, used);
        HeapFree(GetProcessHeap(), 0, text);
    }
    return ERROR_SUCCESS;
}

static int ReportedCount(void)
{
    int n = 0;
    for (int k = 0; k < holderCount; ++k) n += holders[k].Registered && !holders[k].Ended;
    return n;
}

DWORD WINAPI RmGetList(DWORD session, UINT* needed, UINT* count, RM_PROCESS_INFO list[], LPDWORD reasons)
{
    char line[64];
    UINT n = (UINT)ReportedCount();
    (void)session;
    snprintf(line, sizeof line, "RmGetList %u of %u", n, *count);
    Log(line);
    *needed = n;
    *reasons = 0;
    if (*count < n) return ERROR_MORE_DATA;
    *count = 0;
    for (int k = 0; k < holderCount; ++k) {
        if (!holders[k].Registered || holders[k].Ended) continue;
        RM_PROCESS_INFO* info = &list[(*count)++];
        memset(info, 0, sizeof *info);
        info->Process.dwProcessId = holders[k].Pid;
        lstrcpyW(info->strAppName, holders[k].Name);
        info->ApplicationType = RmMainWindow;
        info->bRestartable = TRUE;
    }
    return ERROR_SUCCESS;
}

DWORD WINAPI RmShutdown(DWORD session, ULONG flags, RM_WRITE_STATUS_CALLBACK status)
{
    (void)session; (void)status;
    char line[64];
    snprintf(line, sizeof line, "RmShutdown %lu", flags);
    Log(line);
    for (int k = 0; k < holderCount; ++k) {
        if (!holders[k].Registered) continue;
        HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, holders[k].Pid);
        if (!p) continue;
        TerminateProcess(p, 0);
        WaitForSingleObject(p, 10000);
        CloseHandle(p);
        holders[k].Ended = TRUE;
    }
    return ERROR_SUCCESS;
}

DWORD WINAPI RmRestart(DWORD session, DWORD flags, RM_WRITE_STATUS_CALLBACK status)
{
    char gate[256];
    (void)session; (void)flags; (void)status;
    Log("RmRestart");
    for (int k = 0; k < holderCount; ++k) {
        if (!holders[k].Ended || !holders[k].CommandLine[0]) continue;
        STARTUPINFOA si = {sizeof si};
        PROCESS_INFORMATION pi;
        char command[kText];
        lstrcpynA(command, holders[k].CommandLine, kText);
        if (CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
    }
    DWORD n = GetEnvironmentVariableA("QZ_RMDOUBLE_GATE", gate, sizeof gate);
    if (n > 0 && n < sizeof gate) {
        HANDLE event = CreateEventA(NULL, TRUE, FALSE, gate);
        if (event) {
            DWORD start = GetTickCount();
            Log("RmRestart waits");
            /* The caller's windows keep answering, so that a test can read them. */
            while (GetTickCount() - start < 60000 &&
                   MsgWaitForMultipleObjects(1, &event, FALSE, 1000, QS_ALLINPUT) != WAIT_OBJECT_0) {
                MSG m;
                while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&m);
                    DispatchMessageA(&m);
                }
            }
            CloseHandle(event);
        }
    }
    return ERROR_SUCCESS;
}

DWORD WINAPI RmEndSession(DWORD session)
{
    (void)session;
    Log("RmEndSession");
    return ERROR_SUCCESS;
}
