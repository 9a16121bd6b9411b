#include "tests/support/inuse.h"

#include <gtest/gtest.h>
#include "res/resource.h"

namespace inuse {

RestartManagerDouble::RestartManagerDouble()
{
    folder_ = wintest::MakeTempDir("rmdouble");
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    system_ = std::string(system) + "\\rstrtmgr.dll";
    // Wine's own file there is a placeholder for its builtin stubs. The
    // prefix's system folder is hard links to the template's: the link goes
    // first, so that the copy is a file of this prefix alone.
    DeleteFileA(system_.c_str());
    installed_ = CopyFileA(wintest::BuildPath("tests/doubles/rstrtmgr.dll").c_str(), system_.c_str(), FALSE) != 0;
    EXPECT_TRUE(installed_) << system_;
}

RestartManagerDouble::~RestartManagerDouble()
{
    // The handles closed here are the same ones Hold returned, so callers must not use theirs
    // after the double is gone.
    for (wintest::Process& h : holders_) {
        TerminateProcess(h.handle, 0);
        WaitForSingleObject(h.handle, 10000);
        CloseHandle(h.handle);
    }
    // Restarted holders found nothing to hold and have ended by themselves.
    wintest::WaitNoProcessOf(wintest::BuildPath("tests/doubles/holder.exe"));
    DeleteFileA(system_.c_str());
    wintest::RemoveTree(folder_);
}

wintest::Process RestartManagerDouble::Hold(const std::string& file, const std::string& name)
{
    const std::string command = wintest::Quote(wintest::BuildPath("tests/doubles/holder.exe")) + " " +
                                wintest::Quote(file) + " " + wintest::Quote(folder_ + "\\holder.log");
    wintest::Process p = wintest::StartProcess(command);
    EXPECT_TRUE(p.handle) << command;
    // A holder that did not start is not recorded, which keeps null handles out of the
    // destructor's loop.
    if (!p.handle) return p;
    holders_.push_back(p);
    // The holder's log line proves that the file is held before the test goes on. The line break
    // in the search text keeps a longer path with the same beginning from matching.
    EXPECT_TRUE(wintest::WaitUntil([&] { return HolderLog().find("holds " + file + "\r\n") != std::string::npos; }))
        << HolderLog();
    std::string holders = wintest::ReadFileBytes(folder_ + "\\holders.txt");
    // One line per holder: pid, name, file and command, separated by tabs. The file is read and
    // written back whole, so earlier holders stay listed.
    holders += std::to_string(p.pid) + "\t" + name + "\t" + file + "\t" + command + "\r\n";
    wintest::WriteFileBytes(folder_ + "\\holders.txt", holders);
    return p;
}

std::vector<std::string> RestartManagerDouble::Calls() const
{
    std::vector<std::string> lines;
    for (std::string line : installation::SnapshotLines(wintest::ReadFileBytes(folder_ + "\\calls.log"))) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

int IndexOf(const std::vector<std::string>& calls, const std::string& prefix)
{
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].compare(0, prefix.size(), prefix) == 0) return (int)i;
    return -1;
}

bool HasRestartManagerUnderTest()
{
    const std::string v = wintest::WinVersionUnderTest();
    // Decided by exclusion: a version name other than these three counts as having one, unless it
    // belongs to the 9x family.
    return !wintest::Is9xUnderTest() && v != "nt40" && v != "win2k" && v != "winxp";
}

namespace {

struct Search {
    DWORD pid;
    int control;       // a control the window must have; 0: any window
    const char* title;
    HWND found;
    bool boxOnly;      // a message box: neither of the uninstall's windows
};

// Returning TRUE passes on to the next window, FALSE stops at the first one that meets every
// condition set in the Search.
BOOL CALLBACK FindOne(HWND w, LPARAM lp)
{
    Search* s = (Search*)lp;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != s->pid || !IsWindowVisible(w)) return TRUE;
    if (s->control && !GetDlgItem(w, s->control)) return TRUE;
    if (s->boxOnly && (GetDlgItem(w, IDC_PROGRESS_BAR) || GetDlgItem(w, IDC_CLOSE_PROGRAMS))) return TRUE;
    if (s->title && wintest::WindowText(w) != s->title) return TRUE;
    s->found = w;
    return FALSE;
}

HWND Find(DWORD pid, int control, const char* title, bool boxOnly = false)
{
    Search s = {pid, control, title, NULL, boxOnly};
    // The result is ignored because EnumWindows also returns FALSE when the callback stops at a
    // match; found stays NULL if nothing fits.
    EnumWindows(FindOne, (LPARAM)&s);
    return s.found;
}

}  // namespace

HWND FindInUseDialog(DWORD pid) { return Find(pid, IDC_CLOSE_PROGRAMS, NULL); }
HWND FindProgressWindow(DWORD pid) { return Find(pid, IDC_PROGRESS_BAR, NULL); }
bool HasVisibleWindow(DWORD pid) { return Find(pid, 0, NULL) != NULL; }

HWND WaitForInUseDialog(DWORD pid, DWORD timeoutMs)
{
    HWND w = NULL;
    wintest::WaitUntil([&] { return (w = FindInUseDialog(pid)) != NULL; }, timeoutMs);
    return w;
}

HWND WaitForMessageBox(DWORD pid, DWORD timeoutMs)
{
    HWND w = NULL;
    wintest::WaitUntil([&] { return (w = Find(pid, 0, NULL, true)) != NULL; }, timeoutMs);
    return w;
}

std::string AnsweredText(HWND window, int control)
{
    HWND w = control ? GetDlgItem(window, control) : window;
    char text[1024] = "";
    // Each attempt waits at most one second and the whole at most about twenty, so a hung window
    // cannot block the test. The text stays empty if no answer comes.
    wintest::WaitUntil([&] {
        DWORD_PTR got = 0;
        return SendMessageTimeoutA(w, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_NORMAL, 1000, &got) != 0;
    }, 20000);
    return text;
}

std::vector<std::string> ListedPrograms(HWND question)
{
    // Wine passes an item's text from another process as UTF-16 only.
    std::vector<std::string> items;
    HWND list = GetDlgItem(question, IDC_INUSE_PROGRAMS);
    LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        WCHAR text[1024] = L"";
        if (SendMessageW(list, LB_GETTEXTLEN, (WPARAM)i, 0) >= (LRESULT)(sizeof text / sizeof text[0]))
            return {"(item too long)"};
        SendMessageW(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
        char narrow[2048] = "";
        WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, NULL, NULL);
        items.push_back(narrow);
    }
    return items;
}

bool ConfirmUninstall(const wintest::Process& p)
{
    HWND box = installation::WaitForUninstallBox(p.pid);
    if (!box) return false;
    EXPECT_EQ(wintest::BoxText(box), "Continue with uninstall Quonzel");
    // Yes is pressed even if the text differed, since EXPECT_EQ does not return. Waiting for the
    // box to go keeps later searches from finding it again.
    wintest::PressButton(box, IDYES);
    return wintest::WaitWindowGone(box);
}

void CleanUpAfter(const wintest::Process& run, const installation::Installation& install)
{
    // A timeout of 0 only asks whether the run is still alive. It must have ended before the tree
    // is removed, as Windows does not delete a running program's file.
    if (run.handle && WaitForSingleObject(run.handle, 0) == WAIT_TIMEOUT) {
        TerminateProcess(run.handle, 1);
        WaitForSingleObject(run.handle, 10000);
    }
    // An empty root means that no installation was made, so there is no path to remove.
    if (!install.root.empty()) wintest::RemoveTree(install.root);
    installation::RemoveStaleScript();
}

}  // namespace inuse
