#include "setupui/optionboxes.h"

#include "res/resource.h"

// The link and shell check boxes are read and shown as IDC_DESKTOP_LINK + j
// for flag kFlagDesktopLink + j.
static_assert(IDC_STARTMENU_LINK - IDC_DESKTOP_LINK == kFlagStartMenuLink - kFlagDesktopLink, "box order");
static_assert(IDC_PROGRAM_GROUP - IDC_DESKTOP_LINK == kFlagProgramGroup - kFlagDesktopLink, "box order");
static_assert(IDC_SHELL_INTEGRATION - IDC_DESKTOP_LINK == kFlagShellIntegration - kFlagDesktopLink, "box order");
static_assert(IDC_CASCADED_MENUS - IDC_DESKTOP_LINK == kFlagCascadedMenus - kFlagDesktopLink, "box order");
static_assert(IDC_MENU_ICONS - IDC_DESKTOP_LINK == kFlagMenuIcons - kFlagDesktopLink, "box order");
static_assert(kLinkAndShellCount == kFlagMenuIcons - kFlagDesktopLink + 1, "box count");

void ReadOptionsFromDialog(HWND dialog, SetupOptions* options)
{
    for (int i = 0; i < kArchiveTypeCount; ++i)
        options->Flag[i] = IsDlgButtonChecked(dialog, ArchiveTypeTable[i].CheckBoxId) != 0;
    for (int j = 0; j < kLinkAndShellCount; ++j)
        options->Flag[kFlagDesktopLink + j] = IsDlgButtonChecked(dialog, IDC_DESKTOP_LINK + j) != 0;
}

void ShowOptionsInDialog(HWND dialog, const SetupOptions* options)
{
    for (int i = 0; i < kArchiveTypeCount; ++i)
        (void)CheckDlgButton(dialog, ArchiveTypeTable[i].CheckBoxId, options->Flag[i] ? BST_CHECKED : BST_UNCHECKED);
    for (int j = 0; j < kLinkAndShellCount; ++j)
        (void)CheckDlgButton(dialog, IDC_DESKTOP_LINK + j,
                             options->Flag[kFlagDesktopLink + j] ? BST_CHECKED : BST_UNCHECKED);
    // The menu style choices mean something only with the shell extension.
    bool shell = options->Flag[kFlagShellIntegration] != 0;
    EnableDialogItem(dialog, IDC_CASCADED_MENUS, shell);
    EnableDialogItem(dialog, IDC_MENU_ICONS, shell);
}

void SelectAllArchiveTypes(HWND dialog)
{
    for (int i = 0; i < kArchiveTypeCount; ++i)
        (void)CheckDlgButton(dialog, ArchiveTypeTable[i].CheckBoxId, BST_CHECKED);
}

void EnableDialogItem(HWND dialog, int id, bool enable)
{
    (void)EnableWindow(GetDlgItem(dialog, id), enable);
}
