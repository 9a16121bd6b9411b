/*
 * Builds a throwaway install folder, starts the program in it and works its dialogs from outside
 * the process. Dialogs are found by polling the top-level windows for process, title and control
 * ids, then operated with window messages, either sent and waited for or posted when the handling
 * may block. What the program launched is read back from the log beside each recorder copy.
 * Registry helpers write through HKEY_CLASSES_ROOT and HKEY_CURRENT_USER, so they follow whatever
 * those roots are mapped to in this process.
 */
#include "tests/support/setupdriver.h"

#include <cstring>
#include <map>

namespace setupdriver {

static std::string CopyRecorder(const std::string& to)
{
    wintest::CopyFileTo(wintest::BuildPath("tests/doubles/recorder.exe"), to);
    return to;
}

installation::Installation MakeInstall(const std::string& tag)
{
    installation::Installation in;
    in.root = in.folder = wintest::MakeTempDir(tag);
    in.program = in.folder + "\\uninstall.exe";
    wintest::CopyFileTo(wintest::ProgramPath(), in.program);
    in.mainProgram = CopyRecorder(in.folder + "\\Quonzel.exe");
    wintest::WriteFileBytes(in.folder + "\\terms.txt", "Terms\r\n");
    wintest::WriteFileBytes(in.folder + "\\buyinfo.htm", "<html><body>Order</body></html>\r\n");
    return in;
}

void DeleteProductKey() { wintest::DeleteTree(HKEY_CURRENT_USER, "Software\\Quonzel"); }

std::string ProductDump() { return wintest::DumpTree(HKEY_CURRENT_USER, "Software\\Quonzel"); }

wintest::Process StartSetup(const installation::Installation& install, const std::string& switches,
                            const std::string& currentDir, const std::vector<std::string>& env)
{
    return wintest::StartProcess(wintest::Quote(install.program) + " " + switches,
                                 currentDir.empty() ? install.folder : currentDir, env);
}

// What FindDialog looks for: id must be present among the dialog's controls and notId absent. A
// zero in either turns that test off.
struct FindWith {
    DWORD pid;
    const char* title;
    int id;
    int notId;
    HWND found;
};

static BOOL CALLBACK FindDialog(HWND w, LPARAM lp)
{
    FindWith* f = (FindWith*)lp;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != f->pid || !IsWindowVisible(w)) return TRUE;
    char cls[64], text[256];
    GetClassNameA(w, cls, sizeof cls);
    GetWindowTextA(w, text, sizeof text);
    // "#32770" is the system's window class for dialogs, so an ordinary window with the same title
    // is passed over.
    if (strcmp(cls, "#32770") || strcmp(text, f->title)) return TRUE;
    if (f->id && !GetDlgItem(w, f->id)) return TRUE;
    if (f->notId && GetDlgItem(w, f->notId)) return TRUE;
    f->found = w;
    return FALSE;
}

static HWND FindDialogWith(DWORD pid, const char* title, int controlId, int notId, DWORD timeoutMs)
{
    FindWith f = {pid, title, controlId, notId, nullptr};
    wintest::WaitUntil([&] {
        f.found = nullptr;
        EnumWindows(FindDialog, (LPARAM)&f);
        return f.found != nullptr;
    }, timeoutMs);
    if (!f.found) return nullptr;
    // A message sent from here is served only once the dialog's thread is
    // back in its message loop, that is after its initialisation.
    DWORD_PTR r;
    // The result is not checked: if the dialog stays busy for 10 seconds, its handle is returned
    // all the same.
    SendMessageTimeoutA(f.found, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r);
    return f.found;
}

HWND WaitForDialogWith(DWORD pid, const char* title, int controlId, DWORD timeoutMs)
{
    return FindDialogWith(pid, title, controlId, 0, timeoutMs);
}

HWND WaitForSetupDialog(DWORD pid) { return FindDialogWith(pid, "Quonzel Setup", 5122, 0, 15000); }
// Same title as the setup dialog, whose ids it shares, but no explanation box.
HWND WaitForDoneDialog(DWORD pid) { return FindDialogWith(pid, "Quonzel Setup", 5107, 5122, 15000); }
HWND WaitForContextItems(DWORD pid) { return FindDialogWith(pid, "Context menu items", 111, 0, 15000); }

static BOOL CALLBACK CollectVisible(HWND w, LPARAM lp)
{
    std::pair<DWORD, std::vector<HWND>*>* p = (std::pair<DWORD, std::vector<HWND>*>*)lp;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == p->first && IsWindowVisible(w)) p->second->push_back(w);
    return TRUE;
}

std::vector<HWND> VisibleWindows(DWORD pid)
{
    std::vector<HWND> out;
    std::pair<DWORD, std::vector<HWND>*> p(pid, &out);
    EnumWindows(CollectVisible, (LPARAM)&p);
    return out;
}

static std::string Describe(HWND w)
{
    char cls[128] = "", title[256] = "";
    GetClassNameA(w, cls, sizeof cls);
    GetWindowTextA(w, title, sizeof title);
    return std::string(cls) + " '" + title + "'";
}

// A WinEvent callback gets no user pointer, so OnShow reaches the current result through this
// global. Only one watch can run at a time.
static ShownWindows* theWatch;

// Windows are told apart by description alone, so two with the same class and title make one
// entry, and repeated polling adds nothing new.
static void AddSeen(HWND w)
{
    std::string d = Describe(w);
    for (const std::string& s : theWatch->seen)
        if (s == d) return;
    theWatch->seen.push_back(d);
}

static void CALLBACK OnShow(HWINEVENTHOOK, DWORD, HWND w, LONG object, LONG child, DWORD, DWORD)
{
    if (object != OBJID_WINDOW || child != CHILDID_SELF || !w) return;
    // Child windows are dropped, as their root is another window. A window already destroyed can
    // no longer be tested and is recorded anyway; Describe then finds neither class nor title and
    // yields " ''".
    if (GetAncestor(w, GA_ROOT) == w || !IsWindow(w)) AddSeen(w);
}

ShownWindows WatchShownWindows(wintest::Process& p, DWORD timeoutMs, bool stopAtFirst)
{
    ShownWindows watch;
    theWatch = &watch;
    // Out-of-context events reach this thread through its message queue, so OnShow runs only while
    // the loop below pumps messages. Polling covers windows that were visible before the hook was
    // set.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_SHOW, NULL, OnShow, p.pid, 0,
                                         WINEVENT_OUTOFCONTEXT);
    DWORD start = GetTickCount();
    // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 it gives
    // 0x20, or 32 ms.
    while (GetTickCount() - start < timeoutMs && !(stopAtFirst && !watch.seen.empty())) {
        for (HWND w : VisibleWindows(p.pid)) AddSeen(w);
        // Wakes at the process's end, on a message, or after 1 ms, which sets the polling pace.
        DWORD r = MsgWaitForMultipleObjects(1, &p.handle, FALSE, 1, QS_ALLINPUT);
        MSG m;
        while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
        if (r == WAIT_OBJECT_0) {
            watch.ended = true;
            break;
        }
    }
    if (hook) UnhookWinEvent(hook);
    theWatch = nullptr;
    // WaitProcess closes the handle and clears p.handle. When the watch stops for another reason,
    // the process keeps running and the caller still has to wait for it.
    if (watch.ended) watch.exitCode = wintest::WaitProcess(p, 1000);
    return watch;
}

// A timeout or failed send leaves 0, so IsChecked answers false for a missing or hung control.
static LRESULT Send(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutA(w, msg, wp, lp, SMTO_ABORTIFHUNG, 10000, &result);
    return (LRESULT)result;
}

bool IsChecked(HWND dialog, int id) { return Send(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool IsEnabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
void Click(HWND dialog, int id) { Send(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
void PostClick(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

void PressEscape(HWND dialog)
{
    DWORD tid = GetWindowThreadProcessId(dialog, NULL);
    GUITHREADINFO gui;
    memset(&gui, 0, sizeof gui);
    gui.cbSize = sizeof gui;
    HWND target = dialog;
    // Keys go to the focused control, as real typing would; the dialog itself gets them only when
    // its thread reports no focus.
    if (GetGUIThreadInfo(tid, &gui) && gui.hwndFocus) target = gui.hwndFocus;
    UINT scan = MapVirtualKeyA(VK_ESCAPE, 0);
    // lParam holds the repeat count in the low word and the scan code from bit 16. With scan code
    // 1 for Esc that is 0x00010001 here and 0xC0010001 below, where the top bits mark a key that
    // was down and is now released.
    PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, 1 | (scan << 16));
    PostMessageA(target, WM_KEYUP, VK_ESCAPE, 1 | (scan << 16) | 0xC0000000u);
}

void CloseByCloseBox(HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }
void SendClose(HWND dialog) { PostMessageA(dialog, WM_CLOSE, 0, 0); }

std::string MakeViewer(const std::string& dir, const std::string& name) { return CopyRecorder(dir + "\\" + name); }

// Only lines ended by CRLF count, so a last line still being written is left out: "a\r\nb" gives
// just "a". A log that cannot be read gives no lines.
std::vector<std::string> LogLines(const std::string& viewerExe)
{
    std::vector<std::string> lines;
    std::string log = wintest::ReadFileBytes(viewerExe + ".log");
    size_t start = 0;
    for (;;) {
        size_t end = log.find("\r\n", start);
        if (end == std::string::npos) break;
        lines.push_back(log.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

void RegisterClassOpen(const std::string& className, const std::string& viewer)
{
    // The empty value name is the key's default value, where the shell looks for the command. For
    // C:\v.exe it becomes "C:\v.exe" "%1", quoted so that spaces in either path do not split it.
    wintest::WriteString(HKEY_CLASSES_ROOT, className + "\\shell\\open\\command", "",
                         wintest::Quote(viewer) + " \"%1\"");
    // Wine would otherwise try DDE with a browser or explorer first.
    wintest::DeleteTree(HKEY_CLASSES_ROOT, className + "\\shell\\open\\ddeexec");
}

std::string MakeFolderViewer(const std::string& dir)
{
    std::string viewer = MakeViewer(dir, "folderviewer.exe");
    RegisterClassOpen("Folder", viewer);
    RegisterClassOpen("Directory", viewer);
    return viewer;
}

void RegisterOpenCommand(const std::string& ext, const std::string& className, const std::string& viewer)
{
    wintest::WriteString(HKEY_CLASSES_ROOT, ext, "", className);
    RegisterClassOpen(className, viewer);
}

// Samples every second pixel inside a one-pixel border and returns the most frequent colour.
// Pixels come from the screen, so a window lying on top is counted too. A client area too small to
// sample gives CLR_INVALID, and on a tie the lowest COLORREF wins because the map is ordered.
COLORREF DominantClientColour(HWND w)
{
    RECT rc;
    GetClientRect(w, &rc);
    POINT origin = {0, 0};
    ClientToScreen(w, &origin);
    HDC screen = GetDC(NULL);
    std::map<COLORREF, int> counts;
    for (int y = 1; y < rc.bottom - 1; y += 2)
        for (int x = 1; x < rc.right - 1; x += 2) ++counts[GetPixel(screen, origin.x + x, origin.y + y)];
    ReleaseDC(NULL, screen);
    COLORREF best = CLR_INVALID;
    int most = 0;
    for (const auto& c : counts)
        if (c.second > most) {
            most = c.second;
            best = c.first;
        }
    return best;
}

}  // namespace setupdriver
