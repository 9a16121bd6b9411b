#include "setupui/dialogs.h"

#include "registry/registry.h"
#include "setupui/commonhook.h"

namespace {

struct ContextMenuItem {
    const char* ValueName;
    int CheckBoxId;
    DWORD Default;
};

const char kMenuItemsKey[] = "Setup\\MenuItems";

const ContextMenuItem ContextMenuItemTable[] = {
    {"ExtrTo", 101, 1},   {"ExtrHere", 102, 1}, {"Extr", 103, 1},     {"ExtrSep", 104, 1},
    {"OpenSFX", 105, 1},  {"AddTo", 106, 1},    {"AddArc", 107, 1},   {"EmailArc", 108, 1},
    {"EmailOpt", 109, 1}, {"Test", 110, 0},     {"Convert", 111, 0},
};

void ShowMenuItems(HWND window)
{
    for (const ContextMenuItem& item : ContextMenuItemTable) {
        // Any stored value other than 0 means shown; a check box takes only 0 or 1.
        DWORD shown = GetProductDword(kMenuItemsKey, item.ValueName, item.Default);
        CheckDlgButton(window, item.CheckBoxId, shown ? BST_CHECKED : BST_UNCHECKED);
    }
}

void SaveMenuItems(HWND window)
{
    for (const ContextMenuItem& item : ContextMenuItemTable)
        (void)SetProductDword(kMenuItemsKey, item.ValueName, IsDlgButtonChecked(window, item.CheckBoxId) ? 1 : 0);
}

}  // namespace

INT_PTR CALLBACK ContextItemsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)CommonDialogHook(window, message, wParam, lParam, "HELPContextItems", "CONTEXTITEMS", false);
    switch (message) {
    case WM_HELP:
        return TRUE;
    case WM_INITDIALOG:
        ShowMenuItems(window);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            SaveMenuItems(window);
            EndDialog(window, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(window, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
