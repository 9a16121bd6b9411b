#include "util/log.h"

#include <string.h>
#include <wchar.h>

#include "util/helpers.h"
#include "util/logtext.h"

namespace {

// Lines are gathered and written in large pieces: ten thousand removals
// cost ten thousand lines.
enum { kBufferSize = 64 * 1024, kWideSize = 2048, kPathSize = 1024, kNameTries = 100 };

// All zero, so that it takes no room in the image: File is valid only
// while Open is set.
struct RunLog {
    bool Open;
    HANDLE File;
    char Buffer[kBufferSize];
    size_t Used;
    LogLine Line;
};

RunLog TheLog;

// A write that fails ends the log; the run goes on as it would without.
void Flush()
{
    if (!TheLog.Open || TheLog.Used == 0) return;
    DWORD written = 0;
    bool done = WriteFile(TheLog.File, TheLog.Buffer, (DWORD)TheLog.Used, &written, NULL) && written == TheLog.Used;
    TheLog.Used = 0;
    if (!done) {
        (void)CloseHandle(TheLog.File);
        TheLog.Open = false;
    }
}

void Emit(LogLine& line)
{
    EndLogLine(line);
    if (TheLog.Used + line.Length > kBufferSize) Flush();
    if (!TheLog.Open) return;
    memcpy(TheLog.Buffer + TheLog.Used, line.Text, line.Length);
    TheLog.Used += line.Length;
}

void AppendAnsi(LogLine& line, const char* text)
{
    WCHAR wide[kWideSize];
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, kWideSize);
    if (n > 0) {
        AppendLogUtf16(line, wide, (size_t)n - 1);
        return;
    }
    // Longer than the buffer: what fits, marked as cut.
    n = MultiByteToWideChar(CP_ACP, 0, text, kWideSize / 2, wide, kWideSize);
    AppendLogUtf16(line, wide, n > 0 ? (size_t)n : 0);
    line.Cut = true;
}

LogLine& StartLine(const char* what, const char* separator)
{
    LogLine& line = TheLog.Line;
    StartLogLine(line);
    AppendLogText(line, what);
    AppendLogText(line, separator);
    return line;
}

const char* RootName(HKEY root)
{
    static const char kNames[][5] = {"HKCR", "HKCU", "HKLM", "HKU"};
    size_t i = (size_t)((ULONG_PTR)root - (ULONG_PTR)HKEY_CLASSES_ROOT);
    return i < 4 ? kNames[i] : "HKEY";
}

LogLine& StartKeyLine(const char* what, HKEY root, const char* key, bool view64)
{
    LogLine& line = StartLine(what, view64 ? " (64-bit view): " : ": ");
    AppendLogText(line, RootName(root));
    if (key[0]) AppendLogText(line, "\\");
    AppendAnsi(line, key);
    return line;
}

// " type <n> "<text>"" for the two string types, " type 4 <n>" for a
// DWORD, " type <n> hex <bytes>" for everything else.
void AppendData(LogLine& line, DWORD type, const void* data, DWORD size)
{
    AppendLogText(line, " type ");
    AppendLogNumber(line, type);
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        // Stored with its terminator; a text stored without one ends at size.
        char text[kWideSize];
        DWORD n = size < kWideSize ? size : kWideSize - 1;
        memcpy(text, data, n);
        text[n] = 0;
        AppendLogText(line, " \"");
        AppendAnsi(line, text);
        AppendLogText(line, "\"");
    } else if (type == REG_DWORD && size == sizeof(DWORD)) {
        AppendLogText(line, " ");
        AppendLogNumber(line, *(const DWORD*)data);
    } else {
        AppendLogText(line, " hex ");
        AppendLogHex(line, data, size);
    }
}

// A new file: by its wide name on the NT family; the 9x family has ANSI
// names only, into which the name converts whole.
HANDLE CreateNewFile(const WCHAR* path)
{
    if (IsNtFamily())
        return CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    char name[kPathSize + MAX_PATH];
    if (!WideCharToMultiByte(CP_ACP, 0, path, -1, name, sizeof name, NULL, NULL)) return INVALID_HANDLE_VALUE;
    return CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
}

// The temporary folder as the system names it: it may lie outside the ANSI
// code page. False when it does not fit into kPathSize characters.
bool ReadTempFolder(WCHAR* path)
{
    char ansi[kPathSize];
    DWORD n = IsNtFamily() ? GetTempPathW(kPathSize, path) : GetTempPathA(kPathSize, ansi);
    if (n == 0 || n >= kPathSize) return false;
    return IsNtFamily() || MultiByteToWideChar(CP_ACP, 0, ansi, -1, path, kPathSize) != 0;
}

HANDLE CreateNewInTemp()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    LogTime t = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    WCHAR path[kPathSize + MAX_PATH];
    if (!ReadTempFolder(path)) return INVALID_HANDLE_VALUE;
    WCHAR* end = path + wcslen(path);
    for (int serial = 1; serial <= kNameTries; ++serial) {
        char name[MAX_PATH];
        if (!FormatLogFileName(name, sizeof name, t, serial)) break;
        WCHAR* p = end;
        for (const char* c = name; (*p++ = (WCHAR)(unsigned char)*c) != 0; ++c) {  // ASCII
        }
        HANDLE f = CreateNewFile(path);
        if (f != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return f;
    }
    return INVALID_HANDLE_VALUE;
}

// The named file, opened without changing it; one that was there is
// emptied only when mayReplace agrees: the check and the write go through
// the same handle.
HANDLE OpenNamedLog(const char* path, LogTargetCheck mayReplace)
{
    HANDLE f = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE || GetLastError() != ERROR_ALREADY_EXISTS) return f;
    if ((!mayReplace || mayReplace(path, f)) && SetEndOfFile(f)) return f;
    (void)CloseHandle(f);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

bool OpenLog(const char* path, LogTargetCheck mayReplace)
{
    if (TheLog.Open) return true;
    HANDLE f = path && path[0] ? OpenNamedLog(path, mayReplace) : CreateNewInTemp();
    if (f == INVALID_HANDLE_VALUE) return false;
    TheLog.File = f;
    TheLog.Open = true;
    memcpy(TheLog.Buffer, kLogByteOrderMark, sizeof kLogByteOrderMark);
    TheLog.Used = sizeof kLogByteOrderMark;
    return true;
}

bool IsLogging() { return TheLog.Open; }

void LogAction(const char* what, const char* subject, const char* joiner, const char* second)
{
    if (!IsLogging()) return;
    LogLine& line = StartLine(what, ": ");
    AppendAnsi(line, subject);
    if (joiner) AppendLogText(line, joiner);
    if (second) AppendAnsi(line, second);
    Emit(line);
}

void LogActionWide(const char* what, const WCHAR* subject)
{
    if (!IsLogging()) return;
    LogLine& line = StartLine(what, ": ");
    AppendLogUtf16(line, subject, wcslen(subject));
    Emit(line);
}

void LogRegistryKey(const char* what, HKEY root, const char* key, bool view64)
{
    if (!IsLogging()) return;
    Emit(StartKeyLine(what, root, key, view64));
}

void LogRegistryValue(const char* what, HKEY root, const char* key, bool view64, const char* value, DWORD type,
                      const void* data, DWORD size)
{
    if (!IsLogging()) return;
    LogLine& line = StartKeyLine(what, root, key, view64);
    AppendLogText(line, " value \"");
    AppendAnsi(line, value ? value : "");
    AppendLogText(line, "\"");
    if (data) AppendData(line, type, data, size);
    Emit(line);
}

void CloseLog(unsigned long exitCode)
{
    if (!IsLogging()) return;
    LogLine& line = StartLine("exit code", ": ");
    AppendLogNumber(line, exitCode);
    Emit(line);
    Flush();
    if (TheLog.Open) (void)CloseHandle(TheLog.File);
    TheLog.Open = false;
}
