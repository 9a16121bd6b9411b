#include "setupui/dialogs.h"

#include "integration/integration.h"
#include "lang/messages.h"
#include "res/names.h"
#include "res/resource.h"
#include "setupui/commonhook.h"
#include "setupui/optionboxes.h"

#include <richedit.h>

namespace {

SetupRun* RunOf(HWND window) { return (SetupRun*)GetWindowLongPtrA(window, DWLP_USER); }

void InitSetupDialog(HWND window, SetupRun* run)
{
    (void)SetWindowLongPtrA(window, DWLP_USER, (LONG_PTR)run);
    SetupOptions options = {};
    LoadSetupOptions(&options);
    ShowOptionsInDialog(window, &options);
    (void)SetForegroundWindow(window);
    SendMessageA(window, WM_SETICON, ICON_BIG, (LPARAM)run->DialogIcon);
    // The read-only explanation takes the dialog's face colour.
    SendDlgItemMessageA(window, IDC_EXPLANATION, EM_SETBKGNDCOLOR, 0, (LPARAM)GetSysColor(COLOR_BTNFACE));
}

void AcceptSetupDialog(HWND window)
{
    SetupOptions options = {};
    ReadOptionsFromDialog(window, &options);
    ApplySetup(&options, RunOf(window)->OpenAfterSetup);
    EndDialog(window, 1);
}

void UpdateShellStyleBoxes(HWND window)
{
    SetupOptions scratch = {};
    ReadOptionsFromDialog(window, &scratch);
    ShowOptionsInDialog(window, &scratch);
}

}  // namespace

INT_PTR CALLBACK SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)CommonDialogHook(window, message, wParam, lParam, "HELPIntegrationSettings", kSetupDialog);
    switch (message) {
    case WM_INITDIALOG:
        InitSetupDialog(window, (SetupRun*)lParam);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            AcceptSetupDialog(window);
            break;
        case IDCANCEL:
            EndDialog(window, 0);
            break;
        case IDC_SHELL_INTEGRATION:
            UpdateShellStyleBoxes(window);
            break;
        case IDC_SELECT_ALL:
            SelectAllArchiveTypes(window);
            break;
        case IDC_CONTEXT_ITEMS:
            (void)DialogBoxParamA(ResourceModule, kContextItemsDialog, window, ContextItemsDialogProc, 0);
            break;
        case IDC_EXPLANATION:
            // The dialog selects an edit's whole text when Tab reaches it:
            // here that is a black block over text nobody is to copy or change.
            if (HIWORD(wParam) == EN_SETFOCUS) (void)SendDlgItemMessageA(window, IDC_EXPLANATION, EM_SETSEL, 0, 0);
            break;
        }
        return TRUE;
    }
    return FALSE;
}
