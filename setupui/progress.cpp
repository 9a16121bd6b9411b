#include "setupui/progress.h"

#include <windows.h>
#include <commctrl.h>
#include "lang/messages.h"
#include "res/names.h"
#include "res/resource.h"
#include "setupui/commonhook.h"
#include "util/sysload.h"
#include "util/text.h"

namespace {

enum { kStageCount = IDS_STAGE_LAST - IDS_STAGE_FIRST + 1, kStageSize = 512, kPaceMs = 50, kBarEnd = 1000 };

struct ProgressWindow {
    HWND Window;
    DWORD LastShown;
    char Stages[kStageCount][kStageSize];
    // The question's template, copied while a language module may still be
    // loaded: the uninstall frees the module before it asks.
    DLGTEMPLATE* InUseTemplate;
};
ProgressWindow TheProgress;

INT_PTR CALLBACK ProgressDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)CommonDialogHook(window, message, wParam, lParam, NULL, kProgressDialog, false);
    return message == WM_INITDIALOG;
}

INT_PTR CALLBACK InUseDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)CommonDialogHook(window, message, wParam, lParam, NULL, kInUseDialog, false);
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemTextA(window, IDC_INUSE_PROGRAMS, (const char*)lParam);
        return TRUE;
    case WM_COMMAND:
        // Closing the question leaves the programs running, as before.
        if (LOWORD(wParam) == IDC_CLOSE_PROGRAMS || LOWORD(wParam) == IDC_REMOVE_AT_RESTART ||
            LOWORD(wParam) == IDCANCEL)
            EndDialog(window, LOWORD(wParam) == IDC_CLOSE_PROGRAMS);
        return TRUE;
    }
    return FALSE;
}

// Paints the window: the uninstall runs on this thread.
void PumpMessages()
{
    MSG m;
    while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) {
        if (IsDialogMessageA(TheProgress.Window, &m)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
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

}  // namespace

void OpenProgressWindow()
{
    ProgressWindow& p = TheProgress;
    p.InUseTemplate = CopyDialogTemplate(kInUseDialog);
    for (int i = 0; i < kStageCount; ++i) (void)CopyText(p.Stages[i], kStageSize, LoadMessage(IDS_STAGE_FIRST + i));
    RegisterBarClass();
    // A language module without this dialog leaves it to the program's own.
    p.Window = CreateDialogParamA(ResourceModule, kProgressDialog, NULL, ProgressDialogProc, 0);
    if (!p.Window && ResourceModule != ProgramInstance)
        p.Window = CreateDialogParamA(ProgramInstance, kProgressDialog, NULL, ProgressDialogProc, 0);
    if (!p.Window) return;
    SendDlgItemMessageA(p.Window, IDC_PROGRESS_BAR, PBM_SETRANGE, 0, MAKELPARAM(0, kBarEnd));
    ShowWindow(p.Window, SW_SHOW);
    (void)SetForegroundWindow(p.Window);
    PumpMessages();
}

void ShowProgressStage(int messageId)
{
    ProgressWindow& p = TheProgress;
    if (!p.Window || messageId < IDS_STAGE_FIRST || messageId > IDS_STAGE_LAST) return;
    SetDlgItemTextA(p.Window, IDC_PROGRESS_STAGE, p.Stages[messageId - IDS_STAGE_FIRST]);
    p.LastShown = GetTickCount();
    PumpMessages();
}

void ShowProgressPosition(unsigned done, unsigned total)
{
    ProgressWindow& p = TheProgress;
    if (!p.Window) return;
    DWORD now = GetTickCount();
    if (done < total && now - p.LastShown < kPaceMs) return;
    p.LastShown = now;
    int position = total ? MulDiv((int)done, kBarEnd, (int)total) : kBarEnd;
    SendDlgItemMessageA(p.Window, IDC_PROGRESS_BAR, PBM_SETPOS, (WPARAM)position, 0);
    PumpMessages();
}

void CloseProgressWindow()
{
    ProgressWindow& p = TheProgress;
    if (!p.Window) return;
    DestroyWindow(p.Window);
    p.Window = NULL;
    PumpMessages();
}

bool AskToCloseHolders(const char* names)
{
    // -1, no dialog: the programs stay and their files go at the restart.
    const DLGTEMPLATE* copy = TheProgress.InUseTemplate;
    if (copy) return DialogBoxIndirectParamA(ProgramInstance, copy, NULL, InUseDialogProc, (LPARAM)names) == 1;
    return DialogBoxParamA(ResourceModule, kInUseDialog, NULL, InUseDialogProc, (LPARAM)names) == 1;
}
