#include "setupui/progress.h"

#include <windows.h>
#include <commctrl.h>
#include <string.h>
#include "lang/messages.h"
#include "res/names.h"
#include "res/resource.h"
#include "setupui/commonhook.h"
#include "util/sysload.h"
#include "util/text.h"

namespace {

enum { kStageSize = 512, kPaceMs = 50, kBarEnd = 1000, kMarqueeMs = 30 };
const size_t kNameSize = 512;

// The stages in their order. Only in the last is the count of what is left
// known: before it the bar moves on its own.
const int kStageIds[] = {IDS_STAGE_ASSOCIATIONS, IDS_STAGE_INTEGRATION, IDS_STAGE_HOLDERS, IDS_STAGE_FILES};
enum { kStageCount = sizeof kStageIds / sizeof kStageIds[0], kCountedStage = IDS_STAGE_FILES };

// The window lives on a thread of its own, so that it answers while the
// removal waits for a slow folder. The removal's thread only stores its
// position; the window's timer reads it. Stages, the question and the end
// go to the window as sent messages: each is on screen when its call returns.
enum : UINT { kShowStageMessage = WM_APP, kShowPositionMessage, kAskMessage, kCloseMessage };
enum { kPaceTimer = 1 };

struct ProgressWindow {
    HWND Window;     // NULL: no window, every call does nothing (the question stands alone)
    HANDLE Thread;
    HANDLE Made;     // set once the window is made, or could not be
    bool Counting;   // the bar shows a position, not a moving marquee (the window's thread)
    LONG Painted;    // the bar's position on screen (the window's thread)
    volatile LONG Done, Total;  // the removal's position
    char Stages[kStageCount][kStageSize];
    // The question's template, copied while a language module may still be
    // loaded: the uninstall frees the module before it asks.
    DLGTEMPLATE* InUseTemplate;
    // Own copies, not the module's shared icon: the module goes first.
    HICON BigIcon;
    HICON SmallIcon;
};
ProgressWindow TheProgress;

int StageIndex(int messageId)
{
    for (int i = 0; i < kStageCount; ++i)
        if (kStageIds[i] == messageId) return i;
    return -1;
}

void ShowStageNow(ProgressWindow& p, int stage);
void PaintPosition(ProgressWindow& p);
bool RunQuestion(HWND owner, const char* names);

// The window itself keeps the focus: it has nothing to act on, and a
// focused label would be read as one.
INT_PTR CALLBACK ProgressDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)CommonDialogHook(window, message, wParam, lParam, NULL, kProgressDialog);
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) (void)SetFocus(window);
        return TRUE;
    case WM_SETFOCUS:
        return TRUE;
    case WM_TIMER:
    case kShowPositionMessage:
        PaintPosition(TheProgress);
        return TRUE;
    case kShowStageMessage:
        ShowStageNow(TheProgress, (int)wParam);
        return TRUE;
    case kAskMessage:
        (void)SetWindowLongPtrA(window, DWLP_MSGRESULT, RunQuestion(window, (const char*)lParam));
        // Back to the window: the system hands the activation back to the
        // owner only when the question still had it.
        (void)SetFocus(window);
        return TRUE;
    case kCloseMessage:
        (void)DestroyWindow(window);
        PostQuitMessage(0);
        return TRUE;
    }
    return FALSE;
}

// names: one a line. Each goes into the list cut with "..." to the list's
// width, measured with its own font, so that a long name never reads as two.
void FillProgramList(HWND list, const char* names)
{
    HDC dc = GetDC(list);
    HFONT font = (HFONT)SendMessageA(list, WM_GETFONT, 0, 0);
    HGDIOBJ old = dc && font ? SelectObject(dc, font) : NULL;
    RECT client;
    if (!GetClientRect(list, &client)) SetRectEmpty(&client);
    // The list box draws its text a pixel or two in from the edge.
    const LONG width = client.right - 2 * GetSystemMetrics(SM_CXBORDER) - 2;
    while (*names) {
        size_t n = strcspn(names, "\r\n");
        char name[kNameSize + 4];  // room for the "..." DrawText writes
        size_t kept = n < kNameSize ? n : kNameSize;
        memcpy(name, names, kept);
        name[kept] = 0;
        if (dc && width > 0) {
            RECT r = {0, 0, width, client.bottom};
            (void)DrawTextA(dc, name, -1, &r,
                            DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_CALCRECT);
        }
        if (name[0]) (void)SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)name);
        names += n;
        names += strspn(names, "\r\n");
    }
    if (old) (void)SelectObject(dc, old);
    if (dc) (void)ReleaseDC(list, dc);
}

INT_PTR CALLBACK InUseDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)CommonDialogHook(window, message, wParam, lParam, NULL, kInUseDialog);
    switch (message) {
    case WM_INITDIALOG:
        FillProgramList(GetDlgItem(window, IDC_INUSE_PROGRAMS), (const char*)lParam);
        // Enter answers as the default button says, wherever the focus is.
        (void)SetFocus(GetDlgItem(window, IDC_CLOSE_PROGRAMS));
        return FALSE;
    case WM_COMMAND:
        // Closing the question leaves the programs running, as before.
        if (LOWORD(wParam) == IDC_CLOSE_PROGRAMS || LOWORD(wParam) == IDC_REMOVE_AT_RESTART ||
            LOWORD(wParam) == IDCANCEL)
            EndDialog(window, LOWORD(wParam) == IDC_CLOSE_PROGRAMS);
        return TRUE;
    }
    return FALSE;
}

// The progress bar's class; the system library, never one beside the program.
void RegisterBarClass()
{
    HMODULE controls = LoadSystemLibrary("comctl32.dll");
    typedef void(WINAPI * InitCommonControlsFn)();
    InitCommonControlsFn init = controls ? (InitCommonControlsFn)(void*)GetProcAddress(controls, "InitCommonControls") : NULL;
    if (init) init();
}

// A copy of the dialog template from the module in use; NULL when there is none.
DLGTEMPLATE* CopyDialogTemplate(const char* name)
{
    HRSRC found = FindResourceA(ResourceModule, name, (LPCSTR)RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(ResourceModule, found) : NULL;
    const void* bytes = loaded ? LockResource(loaded) : NULL;
    DWORD size = found ? SizeofResource(ResourceModule, found) : 0;
    void* copy = bytes && size ? HeapAlloc(GetProcessHeap(), 0, size) : NULL;
    if (copy) CopyMemory(copy, bytes, size);
    return (DLGTEMPLATE*)copy;
}

HICON LoadOwnIcon(int widthMetric, int heightMetric)
{
    return (HICON)LoadImageA(ResourceModule, "KVXICON", IMAGE_ICON, GetSystemMetrics(widthMetric),
                             GetSystemMetrics(heightMetric), 0);
}

void ShowProgramIcon(ProgressWindow& p)
{
    p.BigIcon = LoadOwnIcon(SM_CXICON, SM_CYICON);
    p.SmallIcon = LoadOwnIcon(SM_CXSMICON, SM_CYSMICON);
    (void)SendMessageA(p.Window, WM_SETICON, ICON_BIG, (LPARAM)p.BigIcon);
    (void)SendMessageA(p.Window, WM_SETICON, ICON_SMALL, (LPARAM)p.SmallIcon);
}

// A moving marquee while the count is unknown, a position once it is.
// Before comctl32 6 (the 9x family) there is no marquee: the bar stays empty.
void SetBarCounting(ProgressWindow& p, bool counting)
{
    HWND bar = GetDlgItem(p.Window, IDC_PROGRESS_BAR);
    if (!bar) return;
    p.Counting = counting;
    LONG style = GetWindowLongA(bar, GWL_STYLE);
    if (counting) {
        (void)SendMessageA(bar, PBM_SETMARQUEE, FALSE, 0);
        (void)SetWindowLongA(bar, GWL_STYLE, style & ~PBS_MARQUEE);
        (void)SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, kBarEnd));
        (void)SendMessageA(bar, PBM_SETPOS, 0, 0);
    } else {
        (void)SetWindowLongA(bar, GWL_STYLE, style | PBS_MARQUEE);
        (void)SendMessageA(bar, PBM_SETMARQUEE, TRUE, kMarqueeMs);
    }
}

// On the window's thread: the stage's text, and the bar counting from the
// stage where the count is known.
void ShowStageNow(ProgressWindow& p, int stage)
{
    SetDlgItemTextA(p.Window, IDC_PROGRESS_STAGE, p.Stages[stage]);
    bool counting = kStageIds[stage] == kCountedStage;
    if (counting == p.Counting) return;
    SetBarCounting(p, counting);
    p.Painted = 0;
}

// On the window's thread: the bar at the removal's position, when it moved.
void PaintPosition(ProgressWindow& p)
{
    if (!p.Counting) return;
    LONG total = p.Total, done = p.Done;
    LONG position = total ? MulDiv(done < total ? done : total, kBarEnd, total) : kBarEnd;
    if (position == p.Painted) return;
    p.Painted = position;
    (void)SendDlgItemMessageA(p.Window, IDC_PROGRESS_BAR, PBM_SETPOS, (WPARAM)position, 0);
}

// Owned by the progress window, which is disabled while the question is
// up: brought to the front, it cannot hide the question. -1, no dialog:
// the programs stay and their files go at the restart.
bool RunQuestion(HWND owner, const char* names)
{
    const DLGTEMPLATE* copy = TheProgress.InUseTemplate;
    if (copy) return DialogBoxIndirectParamA(ProgramInstance, copy, owner, InUseDialogProc, (LPARAM)names) == 1;
    return DialogBoxParamA(ResourceModule, kInUseDialog, owner, InUseDialogProc, (LPARAM)names) == 1;
}

// The window as the uninstall shows it; NULL when it cannot be made.
HWND MakeProgressWindow(ProgressWindow& p)
{
    RegisterBarClass();
    // A language module without this dialog leaves it to the program's own.
    HWND window = CreateDialogParamA(ResourceModule, kProgressDialog, NULL, ProgressDialogProc, 0);
    if (!window && ResourceModule != ProgramInstance)
        window = CreateDialogParamA(ProgramInstance, kProgressDialog, NULL, ProgressDialogProc, 0);
    if (!window) return NULL;
    p.Window = window;
    ShowProgramIcon(p);
    (void)EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    SetBarCounting(p, false);
    if (!SetTimer(window, kPaceTimer, kPaceMs, NULL)) {
        (void)DestroyWindow(window);
        return p.Window = NULL;
    }
    ShowWindow(window, SW_SHOW);
    (void)SetForegroundWindow(window);
    return window;
}

// The window's thread: makes it, then serves it until it is closed.
DWORD WINAPI RunProgressWindow(void*)
{
    ProgressWindow& p = TheProgress;
    HWND window = MakeProgressWindow(p);
    (void)SetEvent(p.Made);
    if (!window) return 0;
    MSG m;
    while (GetMessageA(&m, NULL, 0, 0) > 0) {
        if (IsWindow(window) && IsDialogMessageA(window, &m)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    if (p.BigIcon) (void)DestroyIcon(p.BigIcon);
    if (p.SmallIcon) (void)DestroyIcon(p.SmallIcon);
    p.BigIcon = p.SmallIcon = NULL;
    return 0;
}

}  // namespace

void OpenProgressWindow()
{
    ProgressWindow& p = TheProgress;
    p.Window = NULL;
    p.Done = p.Total = 0;
    p.Counting = false;
    p.Painted = 0;
    p.InUseTemplate = CopyDialogTemplate(kInUseDialog);
    for (int i = 0; i < kStageCount; ++i) (void)CopyText(p.Stages[i], kStageSize, LoadMessage(kStageIds[i]));
    // The window is made before the removal goes on: its translation reads
    // the language while nothing else does.
    p.Made = CreateEventA(NULL, TRUE, FALSE, NULL);
    p.Thread = p.Made ? CreateThread(NULL, 0, RunProgressWindow, NULL, 0, NULL) : NULL;
    if (p.Thread) (void)WaitForSingleObject(p.Made, INFINITE);
    if (p.Made) (void)CloseHandle(p.Made);
    p.Made = NULL;
    if (p.Thread && !p.Window) {
        (void)WaitForSingleObject(p.Thread, INFINITE);
        (void)CloseHandle(p.Thread);
        p.Thread = NULL;
    }
}

void ShowProgressStage(int messageId)
{
    ProgressWindow& p = TheProgress;
    int stage = StageIndex(messageId);
    if (!p.Window || stage < 0) return;
    (void)SendMessageA(p.Window, kShowStageMessage, (WPARAM)stage, 0);
}

void ShowProgressPosition(unsigned done, unsigned total)
{
    ProgressWindow& p = TheProgress;
    if (!p.Window) return;
    (void)InterlockedExchange(&p.Total, (LONG)total);
    (void)InterlockedExchange(&p.Done, (LONG)done);
    if (done >= total) (void)SendMessageA(p.Window, kShowPositionMessage, 0, 0);
}

void CloseProgressWindow()
{
    ProgressWindow& p = TheProgress;
    if (!p.Window) return;
    (void)SendMessageA(p.Window, kCloseMessage, 0, 0);
    (void)WaitForSingleObject(p.Thread, INFINITE);
    (void)CloseHandle(p.Thread);
    p.Thread = NULL;
    p.Window = NULL;
}

bool AskToCloseHolders(const char* names)
{
    // Asked on the window's thread, as its owned window.
    HWND window = TheProgress.Window;
    if (window) return SendMessageA(window, kAskMessage, 0, (LPARAM)names) == 1;
    return RunQuestion(NULL, names);
}
