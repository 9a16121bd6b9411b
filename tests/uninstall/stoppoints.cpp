// The test build's stops: the program ends itself, as a power loss or a
// deployment tool's time limit would end it (no cleanup, nothing flushed
// beyond what the system already has), before its Nth change to the
// registry or to files. QZ_STOP_AT=N names the change (none when unset);
// QZ_STOP_TRACE names a file that receives one line per change point:
// "N<tab>what<tab>where<tab>detail", so that a test picks its stop points
// by what they change.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include "tests/uninstall/stoppoints.h"
#include "uninstall/entryhook.h"
#include "util/stophook.h"

namespace {

struct StopSettings {
    bool Read;
    long At;
    long Count;
    HANDLE Trace;
};
StopSettings Settings;

void ReadSettings()
{
    char text[1024];
    DWORD n = GetEnvironmentVariableA("QZ_STOP_AT", text, sizeof text);
    Settings.At = n && n < sizeof text ? strtol(text, NULL, 10) : 0;
    n = GetEnvironmentVariableA("QZ_STOP_TRACE", text, sizeof text);
    Settings.Trace = n && n < sizeof text ? CreateFileA(text, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                                                         FILE_ATTRIBUTE_NORMAL, NULL)
                                           : INVALID_HANDLE_VALUE;
    Settings.Read = true;
}

}  // namespace

void ReachChange(const char* what, const char* where, const char* detail)
{
    if (!Settings.Read) ReadSettings();
    ++Settings.Count;
    if (Settings.Trace != INVALID_HANDLE_VALUE) {
        char line[4096];
        int length = snprintf(line, sizeof line, "%ld\t%s\t%s\t%s\r\n", Settings.Count, what, where ? where : "",
                              detail ? detail : "");
        DWORD written;
        if (length >= (int)sizeof line) length = (int)sizeof line - 1;
        if (length > 0) (void)WriteFile(Settings.Trace, line, (DWORD)length, &written, NULL);
    }
    if (Settings.Count == Settings.At) TerminateProcess(GetCurrentProcess(), kStoppedExitCode);
}

void ReachListedEntry(const char* name)
{
    ReachChange("listed entry", name, NULL);
}

void ReachStage(const char* stage)
{
    ReachChange("stage", stage, NULL);
}
