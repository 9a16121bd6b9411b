#include "setupui/dialogs.h"

#include "lang/messages.h"
#include "res/names.h"
#include "res/resource.h"
#include "setupui/commonhook.h"
#include "setupui/help.h"
#include "util/helpers.h"
#include "util/text.h"

#include <shellapi.h>
#include <string.h>

namespace {

// The current directory (the installer starts setup in the installation folder) into a 1024-byte buffer; empty
// when it cannot be read whole.
bool GetCurrentFolder(char* dst)
{
    DWORD n = GetCurrentDirectoryA(1024, dst);
    if (n == 0 || n >= 1024) {
        dst[0] = 0;
        return false;
    }
    return true;
}

void OpenTarget(const char* target)
{
    (void)ShellExecuteA(NULL, "open", target, NULL, "", SW_SHOWNORMAL);
}

// A cut path would name another file: open nothing then.
void OpenInstalledFile(const char* name)
{
    char path[1024];
    if (GetCurrentFolder(path) && AppendSlash(path, sizeof path) && AppendText(path, sizeof path, name))
        OpenTarget(path);
}

void InitDoneDialog(HWND window, const SetupRun* run)
{
    SendMessageA(window, WM_SETICON, ICON_BIG, (LPARAM)run->DialogIcon);
    SendDlgItemMessageA(window, IDC_THANKS, WM_SETFONT, (WPARAM)run->BoldFont, 0);
    char folder[1024];
    (void)GetCurrentFolder(folder);
    SetDlgItemTextA(window, IDC_INSTALL_FOLDER, folder);
}

}  // namespace

INT_PTR CALLBACK DoneDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)CommonDialogHook(window, message, wParam, lParam, NULL, kDoneDialog);
    switch (message) {
    case WM_INITDIALOG:
        InitDoneDialog(window, (const SetupRun*)lParam);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            EndDialog(window, 1);
            break;
        case IDC_RUN_PROGRAM:
            OpenInstalledFile(kProgramFile);
            break;
        case IDC_READ_HELP:
            ShowHelp(window, NULL);
            break;
        case IDC_VIEW_LICENSE:
            OpenInstalledFile("terms.txt");
            break;
        case IDC_ORDER:
            OpenInstalledFile("buyinfo.htm");
            break;
        case IDC_HOME_PAGE:
            OpenTarget(LoadMessage(IDS_HOME_PAGE));
            break;
        }
        return TRUE;
    }
    return FALSE;
}
