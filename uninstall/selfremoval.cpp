#include "uninstall/selfremoval.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include "uninstall/script.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {

enum { kPathSize = 1024 };
const char kScriptName[] = "Uninstall_Kvx.Bat";

// Three paths of up to 1023 bytes appear 19 times in all: this holds them.
char ScriptText[24 * 1024];

bool WriteScript(const char* path, const char* text)
{
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    size_t length = strlen(text);
    bool written = fwrite(text, 1, length, f) == length;
    if (fclose(f) != 0) written = false;
    // A script cut short could stop after a delete: it must not run.
    if (!written) (void)DeleteFileA(path);
    return written;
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

}  // namespace

bool StartSelfRemoval(const char* programPath)
{
    char temporary[kPathSize];
    DWORD n = GetTempPathA(kPathSize, temporary);
    if (n == 0 || n >= kPathSize) return false;
    char script[kPathSize];
    if (!CopyText(script, kPathSize, temporary) || !AppendText(script, kPathSize, kScriptName)) return false;
    char folder[kPathSize];
    n = GetCurrentDirectoryA(kPathSize, folder);
    if (n == 0 || n >= kPathSize) return false;
    char oemProgram[kPathSize], oemFolder[kPathSize], oemScript[kPathSize];
    if (!ToInterpreterText(programPath, oemProgram) || !ToInterpreterText(folder, oemFolder) ||
        !ToInterpreterText(temporary, oemScript) || !AppendText(oemScript, kPathSize, kScriptName))
        return false;
    bool nt = IsNtFamily();
    if (!BuildRemovalScript(ScriptText, sizeof ScriptText, oemProgram, oemFolder, oemScript, nt)) return false;
    if (!WriteScript(script, ScriptText)) return false;

    // On NT the interpreter starts in the temporary folder and is given the
    // script by a name without any character it would read as an operator or
    // a variable: "/s" takes the outer quotes off as they stand, "/d" skips
    // the AutoRun commands of the registry, "/v:off" keeps "!" literal.
    char interpreter[kPathSize];
    char commandLine[2 * kPathSize + 32];
    if (!GetInterpreterPath(interpreter)) return false;
    bool formatted = nt ? FormatText(commandLine, sizeof commandLine, "%s /d /s /v:off /c \"\".\\%s\"\"",
                                     interpreter, kScriptName)
                        : FormatText(commandLine, sizeof commandLine, "%s /c \"%s\"", interpreter, script);
    if (!formatted) return false;

    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    HANDLE nul = INVALID_HANDLE_VALUE;
    if (nt) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    } else {
        // Inheritable, so that the interpreter really gets it as its console.
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
        nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, NULL);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nul;
        startup.hStdOutput = nul;
        startup.hStdError = nul;
    }
    // The folder can only go once no process has it as current directory.
    (void)SetCurrentDirectoryA("..");
    // The interpreter is named as the application too: a path with blanks
    // is then not searched for piece by piece.
    PROCESS_INFORMATION process;
    memset(&process, 0, sizeof process);
    bool started = CreateProcessA(interpreter, commandLine, NULL, NULL, TRUE, nt ? 0 : DETACHED_PROCESS, NULL,
                                  nt ? temporary : NULL, &startup, &process) != 0;
    if (started) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        (void)DeleteFileA(script);  // a script that never runs is not left behind
    }
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    return started;
}
