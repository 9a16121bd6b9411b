#include "tests/support/agent.h"

#include <algorithm>
#include "tests/support/wintest.h"

namespace agent {

namespace {

struct Pipe {
    HANDLE read = NULL, write = NULL;
    std::string bytes;
    HANDLE thread = NULL;
};

DWORD WINAPI ReadToEnd(void* context)
{
    Pipe* p = static_cast<Pipe*>(context);
    char buf[4096];
    DWORD n;
    while (ReadFile(p->read, buf, sizeof buf, &n, NULL) && n > 0) p->bytes.append(buf, n);
    return 0;
}

bool MakePipe(Pipe& p)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    if (!CreatePipe(&p.read, &p.write, &inherit, 0)) return false;
    return SetHandleInformation(p.read, HANDLE_FLAG_INHERIT, 0) != 0;
}

// This process's environment with the changes, as a wide block.
std::vector<wchar_t> EnvironmentBlock(const std::vector<std::string>& changes)
{
    std::vector<std::wstring> vars;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) vars.push_back(p);
    FreeEnvironmentStringsW(block);
    for (const std::string& c : changes) {
        wchar_t wide[4096];
        MultiByteToWideChar(CP_ACP, 0, c.c_str(), -1, wide, 4096);
        std::wstring change = wide, name = change.substr(0, change.find(L'=') + 1);
        vars.erase(std::remove_if(vars.begin(), vars.end(),
                                  [&](const std::wstring& v) { return _wcsnicmp(v.c_str(), name.c_str(), name.size()) == 0; }),
                   vars.end());
        vars.push_back(change);
    }
    std::vector<wchar_t> out;
    for (const std::wstring& v : vars) {
        out.insert(out.end(), v.begin(), v.end());
        out.push_back(0);
    }
    out.push_back(0);
    return out;
}

void NoteWindows(DWORD pid, std::vector<std::string>& seen)
{
    for (HWND w : wintest::VisibleWindows(pid)) {
        char cls[256] = "";
        GetClassNameA(w, cls, sizeof cls);
        std::string name = std::string(cls) + " '" + wintest::WindowText(w) + "'";
        if (std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
    }
}

}  // namespace

Run RunAsAgent(const std::wstring& commandLine, const std::wstring& currentDir,
               const std::vector<std::string>& environment, DWORD timeoutMs, DWORD graceMs)
{
    Run run;
    Pipe out, err;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE nul = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, NULL);
    if (!MakePipe(out) || !MakePipe(err) || nul == INVALID_HANDLE_VALUE) return run;
    STARTUPINFOW si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nul;
    si.hStdOutput = out.write;
    si.hStdError = err.write;
    PROCESS_INFORMATION pi;
    memset(&pi, 0, sizeof pi);
    std::vector<wchar_t> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back(0);
    std::vector<wchar_t> env = EnvironmentBlock(environment);
    BOOL started = CreateProcessW(NULL, cmd.data(), NULL, NULL, TRUE, CREATE_UNICODE_ENVIRONMENT, env.data(),
                                  currentDir.empty() ? NULL : currentDir.c_str(), &si, &pi);
    // Only the child holds the writing ends now: their end is its (and its children's) end.
    CloseHandle(out.write);
    CloseHandle(err.write);
    CloseHandle(nul);
    if (started) {
        CloseHandle(pi.hThread);
        out.thread = CreateThread(NULL, 0, ReadToEnd, &out, 0, NULL);
        err.thread = CreateThread(NULL, 0, ReadToEnd, &err, 0, NULL);
        DWORD start = GetTickCount();
        while (WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT) {
            NoteWindows(pi.dwProcessId, run.windows);
            if (GetTickCount() - start > timeoutMs) {
                TerminateProcess(pi.hProcess, 99);
                WaitForSingleObject(pi.hProcess, 5000);
                run.exitCode = -1;
                break;
            }
        }
        DWORD code = 0;
        if (run.exitCode != -1 && GetExitCodeProcess(pi.hProcess, &code)) run.exitCode = (int)code;
        CloseHandle(pi.hProcess);
        HANDLE threads[] = {out.thread, err.thread};
        run.pipesClosed = out.thread && err.thread && WaitForMultipleObjects(2, threads, TRUE, graceMs) == WAIT_OBJECT_0;
        if (!run.pipesClosed) {
            // Someone still holds a writing end: stop reading it.
            for (HANDLE t : threads)
                if (t) CancelSynchronousIo(t);
            if (WaitForMultipleObjects(2, threads, TRUE, 1000) != WAIT_OBJECT_0)
                for (HANDLE t : threads)
                    if (t) TerminateThread(t, 0);
        }
        for (HANDLE t : threads)
            if (t) CloseHandle(t);
    }
    CloseHandle(out.read);
    CloseHandle(err.read);
    run.out = out.bytes;
    run.err = err.bytes;
    return run;
}

}  // namespace agent
