#include "setupui/dialogs.h"

#include "registry/registry.h"
#include "res/names.h"
#include "res/resource.h"
#include "setupui/commonhook.h"

namespace {

struct ContextMenuItem {
    const char* ValueName;
    int CheckBoxId;
    DWORD Default;
};

const char kMenuItemsKey[] = "Setup\\MenuItems";

const ContextMenuItem ContextMenuItemTable[] = {
    {"ExtrTo", IDC_ITEM_EXTRACT_FILES, 1},  {"ExtrHere", IDC_ITEM_EXTRACT_HERE, 1},
    {"Extr", IDC_ITEM_EXTRACT_TO, 1},       {"ExtrSep", IDC_ITEM_EXTRACT_EACH, 1},
    {"OpenSFX", IDC_ITEM_OPEN_SFX, 1},      {"AddTo", IDC_ITEM_ADD_TO, 1},
    {"AddArc", IDC_ITEM_ADD_ARCHIVE, 1},    {"EmailArc", IDC_ITEM_EMAIL_ARCHIVE, 1},
    {"EmailOpt", IDC_ITEM_EMAIL_OPTIONS, 1}, {"Test", IDC_ITEM_TEST, 0},
    {"Convert", IDC_ITEM_CONVERT, 0},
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
    (void)CommonDialogHook(window, message, wParam, lParam, "HELPContextItems", kContextItemsDialog);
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
