#include "uninstall/selfremoval.h"

#include <stdio.h>
#include <string.h>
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
    AppendSlash(path);
    return AppendText(path, kPathSize, IsNtFamily() ? "cmd.exe" : "COMMAND.COM");
}

}  // namespace

void StartSelfRemoval(const char* programPath)
{
    char script[kPathSize];
    DWORD n = GetTempPathA(kPathSize, script);
    if (n == 0 || n >= kPathSize || !AppendText(script, kPathSize, kScriptName)) return;
    char folder[kPathSize];
    n = GetCurrentDirectoryA(kPathSize, folder);
    if (n == 0 || n >= kPathSize) return;
    bool nt = IsNtFamily();
    if (!BuildRemovalScript(ScriptText, sizeof ScriptText, programPath, folder, script, nt)) return;
    if (!WriteScript(script, ScriptText)) return;

    char interpreter[kPathSize];
    char commandLine[2 * kPathSize + 16];
    if (!GetInterpreterPath(interpreter) ||
        !FormatText(commandLine, sizeof commandLine, "%s /c \"%s\"", interpreter, script))
        return;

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
    if (CreateProcessA(interpreter, commandLine, NULL, NULL, TRUE, nt ? 0 : DETACHED_PROCESS, NULL,
                       NULL, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
}
