// The test build's stop in the removal passes: at the entry or the stage
// named by QZ_PAUSE_AT (the first time only) the program sets the event
// "<QZ_PAUSE_EVENT>.paused" and waits for "<QZ_PAUSE_EVENT>.resume", so
// that a test changes the folder at that very point.
#include <windows.h>
#include <stdio.h>
#include "uninstall/entryhook.h"

void ReachListedEntry(const char* name)
{
    static bool paused;
    char at[1024], prefix[128], event[160];
    DWORD n = GetEnvironmentVariableA("QZ_PAUSE_AT", at, sizeof at);
    if (paused || n == 0 || n >= sizeof at || lstrcmpiA(at, name) != 0) return;
    n = GetEnvironmentVariableA("QZ_PAUSE_EVENT", prefix, sizeof prefix);
    if (n == 0 || n >= sizeof prefix) return;
    paused = true;
    snprintf(event, sizeof event, "%s.paused", prefix);
    HANDLE reached = CreateEventA(NULL, TRUE, FALSE, event);
    snprintf(event, sizeof event, "%s.resume", prefix);
    HANDLE resume = CreateEventA(NULL, TRUE, FALSE, event);
    if (!reached || !resume) ExitProcess(97);
    SetEvent(reached);
    if (WaitForSingleObject(resume, 60000) != WAIT_OBJECT_0) ExitProcess(98);
    CloseHandle(reached);
    CloseHandle(resume);
}

void ReachStage(const char* stage) { ReachListedEntry(stage); }
