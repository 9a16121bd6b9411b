// Help from the setup run's dialogs, through the real HTML Help viewer and a
// small compiled help file beside the program: the Help buttons, the F1 key
// typed as a user would, and the completion dialog's "Read help".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <windows.h>
#include <commctrl.h>

#include "tests/dialogs/setupdriver.h"

namespace {

struct Found {
    DWORD pid;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectHelpWindows(HWND w, LPARAM lp)
{
    Found* f = (Found*)lp;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    char cls[64];
    GetClassNameA(w, cls, sizeof cls);
    if (pid == f->pid && strcmp(cls, "HH Parent") == 0 && IsWindowVisible(w)) f->windows.push_back(w);
    return TRUE;
}

std::vector<HWND> HelpWindows(DWORD pid)
{
    Found f = {pid, {}};
    EnumWindows(CollectHelpWindows, (LPARAM)&f);
    return f.windows;
}

BOOL CALLBACK DescribeWindow(HWND w, LPARAM lp)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != (DWORD)lp) return TRUE;
    char cls[64], text[256];
    GetClassNameA(w, cls, sizeof cls);
    GetWindowTextA(w, text, sizeof text);
    printf("  window %p class \"%s\" text \"%s\" visible %d\n", (void*)w, cls, text, IsWindowVisible(w));
    return TRUE;
}

BOOL CALLBACK DescribeChild(HWND w, LPARAM)
{
    char cls[64], text[256];
    GetClassNameA(w, cls, sizeof cls);
    GetWindowTextA(w, text, sizeof text);
    printf("  child %p parent %p class \"%s\" text \"%s\" visible %d\n", (void*)w, (void*)GetParent(w), cls, text,
           IsWindowVisible(w));
    return TRUE;
}

// Text of the selected item of a tree view in another process: the item
// structure and its text buffer must live in that process.
std::string SelectedTreeItem(HANDLE process, HWND tree)
{
    HTREEITEM item = (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    if (!item) return "(none)";
    const SIZE_T textSize = 256;
    char* remote = (char*)VirtualAllocEx(process, NULL, sizeof(TVITEMA) + textSize, MEM_COMMIT, PAGE_READWRITE);
    if (!remote) return "(no memory)";
    TVITEMA tv;
    memset(&tv, 0, sizeof tv);
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = remote + sizeof(TVITEMA);
    tv.cchTextMax = (int)textSize;
    char text[256] = "";
    SIZE_T n;
    if (WriteProcessMemory(process, remote, &tv, sizeof tv, &n) &&
        SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)remote))
        ReadProcessMemory(process, remote + sizeof(TVITEMA), text, sizeof text - 1, &n);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return text;
}

// Starts the program with Wine's trace of the help viewer's entry point going to traceFile.
wt::Process StartTraced(const std::string& commandLine, const std::string& dir, const std::string& traceFile)
{
    SECURITY_ATTRIBUTES sa = {sizeof sa, NULL, TRUE};
    HANDLE f = CreateFileA(traceFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = f;
    si.hStdError = f;
    SetEnvironmentVariableA("WINEDEBUG", "trace+htmlhelp");
    PROCESS_INFORMATION pi;
    std::vector<char> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back(0);
    wt::Process p;
    if (CreateProcessA(NULL, cmd.data(), NULL, NULL, TRUE, 0, NULL, dir.c_str(), &si, &pi)) {
        CloseHandle(pi.hThread);
        p.handle = pi.hProcess;
        p.pid = pi.dwProcessId;
    }
    SetEnvironmentVariableA("WINEDEBUG", "-all");
    CloseHandle(f);
    return p;
}

class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sd::DeleteProductKey();
        wt::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\Links", "Programs", 0);
        install = sd::MakeInstall("helpwin");
        ASSERT_TRUE(wt::CopyFileTo(wt::BuildPath("tests/help/quonzel.chm"), install.dir + "\\quonzel.chm"));
    }
    void TearDown() override
    {
        if (proc.handle) wt::WaitProcess(proc, 100);
        wt::RemoveTree(install.dir);
    }
    void Describe() { EnumWindows(DescribeWindow, (LPARAM)proc.pid); }
    sd::Install install;
    wt::Process proc;
};

TEST_F(HelpWindowTest, Explore)
{
    proc = StartTraced(wt::Quote(install.exe) + " /setup", install.dir, install.dir + "\\trace.txt");
    HWND dlg = sd::WaitForSetupDialog(proc.pid);
    ASSERT_TRUE(dlg);
    sd::PostClick(dlg, 9);
    Sleep(4000);
    printf("trace: %s\n", wt::ReadFileBytes(install.dir + "\\trace.txt").c_str());
    ADD_FAILURE() << "show stderr";
    Describe();
    std::vector<HWND> hh = HelpWindows(proc.pid);
    ASSERT_EQ(hh.size(), 1u);
    EnumChildWindows(hh[0], DescribeChild, 0);
    HWND tree = FindWindowExA(FindWindowExA(hh[0], NULL, "HH Child", NULL), NULL, "SysTreeView32", NULL);
    printf("selected: %s\n", SelectedTreeItem(proc.handle, tree).c_str());
}

}  // namespace
