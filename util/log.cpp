#include "util/log.h"

#include <string.h>
#include <wchar.h>

#include "util/helpers.h"
#include "util/logtext.h"
#include "util/text.h"
#include "util/version.h"

namespace {

enum { kWideSize = 2048, kPathSize = 1024, kNameTries = 100 };

// All zero, so that it takes no room in the image: File is valid only
// while Open is set.
struct RunLog {
    bool Open;
    HANDLE File;
    LogLine Line;
};

RunLog TheLog;

// Each line goes to the file at once: a run killed or hanging leaves what
// it did so far. A write that fails ends the log; the run goes on as it
// would without.
void Write(const char* bytes, size_t length)
{
    if (!TheLog.Open) return;
    DWORD written = 0;
    if (WriteFile(TheLog.File, bytes, (DWORD)length, &written, NULL) && written == length) return;
    (void)CloseHandle(TheLog.File);
    TheLog.Open = false;
}

void Emit(LogLine& line)
{
    EndLogLine(line);
    Write(line.Text, line.Length);
}

// "hh:mm:ss.mmm ": the local time each line was written.
void AppendTime(LogLine& line)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char time[16];
    (void)FormatText(time, sizeof time, "%02u:%02u:%02u.%03u ", (unsigned)now.wHour, (unsigned)now.wMinute,
                     (unsigned)now.wSecond, (unsigned)now.wMilliseconds);
    AppendLogText(line, time);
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
    AppendTime(line);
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

// A file by its wide name on the NT family; the 9x family has ANSI names
// only, and a name without an exact ANSI form would be another file's.
HANDLE CreateLogFile(const WCHAR* path, DWORD disposition)
{
    if (IsNtFamily())
        return CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
    char name[kPathSize + MAX_PATH];
    BOOL lossy = FALSE;
    if (!WideCharToMultiByte(CP_ACP, 0, path, -1, name, sizeof name, NULL, &lossy) || lossy) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, NULL, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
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
        HANDLE f = CreateLogFile(path, CREATE_NEW);
        if (f != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return f;
    }
    return INVALID_HANDLE_VALUE;
}

// The named file, opened without changing it; one that was there is
// emptied only when mayReplace agrees: the check and the write go through
// the same handle.
HANDLE OpenNamedLog(const WCHAR* path, LogTargetCheck mayReplace)
{
    HANDLE f = CreateLogFile(path, OPEN_ALWAYS);
    if (f == INVALID_HANDLE_VALUE || GetLastError() != ERROR_ALREADY_EXISTS) return f;
    if ((!mayReplace || mayReplace(path, f)) && SetEndOfFile(f)) return f;
    (void)CloseHandle(f);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

bool OpenLog(const WCHAR* path, LogTargetCheck mayReplace)
{
    if (TheLog.Open) return true;
    HANDLE f = path && path[0] ? OpenNamedLog(path, mayReplace) : CreateNewInTemp();
    if (f == INVALID_HANDLE_VALUE) return false;
    TheLog.File = f;
    TheLog.Open = true;
    Write(kLogByteOrderMark, sizeof kLogByteOrderMark);
    return true;
}

namespace {

// A header line: "<what>: <text>" without a time.
void EmitHeader(const char* what, const WCHAR* text)
{
    LogLine& line = TheLog.Line;
    StartLogLine(line);
    AppendLogText(line, what);
    AppendLogText(line, ": ");
    AppendLogUtf16(line, text, wcslen(text));
    Emit(line);
}

void EmitHeaderAscii(const char* what, const char* text)
{
    WCHAR wide[64];
    size_t i = 0;
    for (; text[i] && i < 63; ++i) wide[i] = (WCHAR)(unsigned char)text[i];
    wide[i] = 0;
    EmitHeader(what, wide);
}

// The user the run acts as, as the system names it; "" where it cannot say.
void ReadUserName(WCHAR* name, DWORD size)
{
    name[0] = 0;
    if (IsNtFamily()) {
        if (!GetUserNameW(name, &size)) name[0] = 0;
        return;
    }
    char ansi[256];
    DWORD n = sizeof ansi;
    if (!GetUserNameA(ansi, &n) || !MultiByteToWideChar(CP_ACP, 0, ansi, -1, name, (int)size)) name[0] = 0;
}

}  // namespace

void LogRunHeader(const WCHAR* commandLine, bool silent)
{
    if (!IsLogging()) return;
    char version[32];
    if (!ReadProgramVersion(version, sizeof version)) (void)CopyText(version, sizeof version, "unknown");
    EmitHeaderAscii("Quonzel uninstall.exe, version", version);
    EmitHeader("command line", commandLine);
    EmitHeaderAscii("silent", silent ? "yes" : "no");
    WCHAR user[256];
    ReadUserName(user, 256);
    EmitHeader("user", user);
    SYSTEMTIME now;
    GetLocalTime(&now);
    char started[32];
    (void)FormatText(started, sizeof started, "%04u-%02u-%02u %02u:%02u:%02u", (unsigned)now.wYear,
                     (unsigned)now.wMonth, (unsigned)now.wDay, (unsigned)now.wHour, (unsigned)now.wMinute,
                     (unsigned)now.wSecond);
    EmitHeaderAscii("started", started);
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
    if (TheLog.Open) (void)CloseHandle(TheLog.File);
    TheLog.Open = false;
}
