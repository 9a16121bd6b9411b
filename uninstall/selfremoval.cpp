#include "uninstall/selfremoval.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include "uninstall/script.h"
#include "util/helpers.h"
#include "util/sysload.h"
#include "util/text.h"

namespace {

// kScriptSize: three paths of up to 1023 bytes appear 19 times in all in a script.
enum { kPathSize = 1024, kNameTries = 64, kScriptSize = 24 * 1024 };

// A script of this run's own: "Uninstall_Kvx_<8 hex digits>.Bat", created
// new (never one that is there already), name into name (kPathSize bytes).
// On the NT family the handle is inheritable, shares neither writing nor
// deletion and removes the file when its last holder, the interpreter,
// closes it: until then nobody can change or replace what it runs.
HANDLE CreateScript(const char* folder, char* path, char* name)
{
    bool nt = IsNtFamily();
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    DWORD seed = (GetCurrentProcessId() << 16) ^ GetTickCount();
    for (int i = 0; i < kNameTries; ++i) {
        if (!FormatText(name, kPathSize, "Uninstall_Kvx_%08lX.Bat", (unsigned long)(seed + (DWORD)i * 7919u)) ||
            !CopyText(path, kPathSize, folder) || !AppendText(path, kPathSize, name))
            return INVALID_HANDLE_VALUE;
        HANDLE h = nt ? CreateFileA(path, GENERIC_WRITE | DELETE, FILE_SHARE_READ, &inherit, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, NULL)
                      : CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
        if (h != INVALID_HANDLE_VALUE) return h;
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

// A script cut short could stop after a delete: it must not run.
bool WriteScript(HANDLE h, const char* text)
{
    DWORD length = (DWORD)strlen(text);
    DWORD written = 0;
    return WriteFile(h, text, length, &written, NULL) && written == length;
}

// COMSPEC, or the system's own interpreter when it is missing or empty.
bool GetInterpreterPath(char* path)
{
    path[0] = 0;
    DWORD n = GetEnvironmentVariableA("COMSPEC", path, kPathSize);
    if (n > 0 && n < kPathSize) return true;
    path[0] = 0;
    UINT m = IsNtFamily() ? GetSystemDirectoryA(path, kPathSize) : GetWindowsDirectoryA(path, kPathSize);
    if (m == 0 || m >= kPathSize) return false;
    return AppendSlash(path, kPathSize) && AppendText(path, kPathSize, IsNtFamily() ? "cmd.exe" : "COMMAND.COM");
}

// The interpreter reads a batch file in the OEM code page, not in the ANSI
// one the paths come in: each path is written as the OEM text of the same
// name. False when the name has no exact OEM form.
bool ToOemExactly(const WCHAR* wide, char* oem)
{
    if (WideCharToMultiByte(CP_OEMCP, 0, wide, -1, oem, kPathSize, NULL, NULL) == 0) return false;
    WCHAR back[kPathSize];
    return MultiByteToWideChar(CP_OEMCP, 0, oem, -1, back, kPathSize) != 0 && wcscmp(back, wide) == 0;
}

bool AnsiToOem(const char* ansi, char* oem)
{
    WCHAR wide[kPathSize];
    return MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, kPathSize) != 0 && ToOemExactly(wide, oem);
}

// The OEM text of an existing path, or of its short form when the long one
// has none; false when neither names it exactly.
bool ToInterpreterText(const char* path, char* oem)
{
    if (AnsiToOem(path, oem)) return true;
    char shortPath[kPathSize];
    DWORD n = GetShortPathNameA(path, shortPath, kPathSize);
    return n > 0 && n < kPathSize && AnsiToOem(shortPath, oem);
}

// The caller's standard handles (a deployment tool's pipes) stay with this
// process: an interpreter holding them would keep the tool waiting for
// their end long after the program's. The 9x family cannot change a
// handle's inheritance; its interpreter is detached instead.
void KeepStandardHandles()
{
    static const DWORD kStandard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (DWORD which : kStandard) {
        HANDLE h = GetStdHandle(which);
        if (h && h != INVALID_HANDLE_VALUE) (void)SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
    }
}

// Starts the interpreter with its standard handles on the NUL device, hidden
// (NT) or detached (9x), in currentDir or the program's own; the handles
// marked inheritable go with it.
bool StartInterpreter(const char* interpreter, char* commandLine, const char* currentDir)
{
    bool nt = IsNtFamily();
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    // Inheritable, so that the interpreter really gets it as its console.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, NULL);
    startup.dwFlags = nul != INVALID_HANDLE_VALUE ? STARTF_USESTDHANDLES : 0;
    startup.hStdInput = nul;
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    if (nt) {
        startup.dwFlags |= STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        KeepStandardHandles();
    }
    // The folder can only go once no process has it as current directory.
    (void)SetCurrentDirectoryA("..");
    // The interpreter is named as the application too: a path with blanks
    // is then not searched for piece by piece.
    PROCESS_INFORMATION process;
    memset(&process, 0, sizeof process);
    bool started = CreateProcessA(interpreter, commandLine, NULL, NULL, TRUE, nt ? 0 : DETACHED_PROCESS, NULL,
                                  currentDir, &startup, &process) != 0;
    if (started) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    return started;
}

}  // namespace

bool ProgramFileWillStay(const char* programPath)
{
    if (!IsNtFamily()) return false;  // the 9x script starts the warning itself
    // Others holding it without delete sharing keep it past this run.
    HANDLE h = CreateFileA(programPath, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(h);
    return false;
}

bool StartSelfRemoval(const char* programPath, const char* programFolder)
{
    char temporary[kPathSize];
    DWORD n = GetTempPathA(kPathSize, temporary);
    if (n == 0 || n >= kPathSize) return false;
    char folder[kPathSize];
    n = programFolder ? 1 : GetCurrentDirectoryA(kPathSize, folder);
    if (n == 0 || n >= kPathSize || (programFolder && !CopyText(folder, kPathSize, programFolder))) return false;
    bool nt = IsNtFamily();
    char ping[kPathSize];
    if (nt && !BuildSystemPath("ping.exe", ping, kPathSize)) return false;
    char script[kPathSize], scriptName[kPathSize];
    HANDLE file = CreateScript(temporary, script, scriptName);
    if (file == INVALID_HANDLE_VALUE) return false;
    char oemProgram[kPathSize], oemFolder[kPathSize], oemThird[kPathSize];
    bool built = ToInterpreterText(programPath, oemProgram) && ToInterpreterText(folder, oemFolder) &&
                 (nt ? ToInterpreterText(ping, oemThird)
                     : ToInterpreterText(temporary, oemThird) && AppendText(oemThird, kPathSize, scriptName));
    // On the stack: this runs once, at the end of the run, a few frames
    // below the entry point, far from the 1 MiB the stack has.
    char text[kScriptSize];
    built = built && (nt ? BuildNtRemovalScript(text, sizeof text, oemProgram, oemFolder, oemThird)
                         : BuildNinexRemovalScript(text, sizeof text, oemProgram, oemFolder, oemThird));
    bool written = built && WriteScript(file, text);
    if (!nt) {
        written = CloseHandle(file) && written;
        file = INVALID_HANDLE_VALUE;
    }
    // On NT the interpreter starts in the temporary folder and is given the
    // script by a name without any character it would read as an operator or
    // a variable: "/s" takes the outer quotes off as they stand, "/d" skips
    // the AutoRun commands of the registry, "/v:off" keeps "!" literal.
    char interpreter[kPathSize];
    char commandLine[2 * kPathSize + 32];
    bool formatted = written && GetInterpreterPath(interpreter) &&
                     (nt ? FormatText(commandLine, sizeof commandLine, "%s /d /s /v:off /c \"\".\\%s\"\"",
                                      interpreter, scriptName)
                         : FormatText(commandLine, sizeof commandLine, "%s /c \"%s\"", interpreter, script));
    bool started = formatted && StartInterpreter(interpreter, commandLine, nt ? temporary : NULL);
    // The interpreter holds its own copy of the handle now; without it the
    // file goes with this one (NT), or is taken away here (9x).
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!started && !nt) (void)DeleteFileA(script);
    return started;
}
