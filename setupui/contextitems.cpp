#include "setupui/dialogs.h"

#include "integration/options.h"
#include "res/names.h"
#include "res/resource.h"
#include "setupui/commonhook.h"

namespace {

struct ItemBox {
    ContextItem Item;
    int CheckBoxId;
};

const ItemBox kItemBoxes[kContextItemCount] = {
    {kItemExtractFiles, IDC_ITEM_EXTRACT_FILES}, {kItemExtractHere, IDC_ITEM_EXTRACT_HERE},
    {kItemExtractTo, IDC_ITEM_EXTRACT_TO},       {kItemExtractEach, IDC_ITEM_EXTRACT_EACH},
    {kItemOpenSfx, IDC_ITEM_OPEN_SFX},           {kItemAddTo, IDC_ITEM_ADD_TO},
    {kItemAddArchive, IDC_ITEM_ADD_ARCHIVE},     {kItemEmailArchive, IDC_ITEM_EMAIL_ARCHIVE},
    {kItemEmailOptions, IDC_ITEM_EMAIL_OPTIONS}, {kItemTest, IDC_ITEM_TEST},
    {kItemConvert, IDC_ITEM_CONVERT},
};

void ShowMenuItems(HWND window)
{
    ContextItems items = {};
    LoadContextItems(&items);
    for (const ItemBox& box : kItemBoxes)
        CheckDlgButton(window, box.CheckBoxId, items.Shown[box.Item] ? BST_CHECKED : BST_UNCHECKED);
}

void SaveMenuItems(HWND window)
{
    ContextItems items = {};
    for (const ItemBox& box : kItemBoxes) items.Shown[box.Item] = IsDlgButtonChecked(window, box.CheckBoxId) != 0;
    SaveContextItems(&items);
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
