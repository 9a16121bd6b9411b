// The setup choices to and from the setup dialog's check boxes.
#pragma once
#include <windows.h>

#include "integration/options.h"

// An archive type's box is its row's CheckBoxId; the other choices' boxes are
// IDC_DESKTOP_LINK + n for flag kFlagDesktopLink + n. Flags 14 to 19 stay.

// Every flag the dialog has a box for: 1 where checked, 0 where not.
void ReadOptionsFromDialog(HWND dialog, SetupOptions* options);
// Checks the boxes as the flags say; the menu style boxes are enabled only
// with shell integration.
void ShowOptionsInDialog(HWND dialog, const SetupOptions* options);
// Checks every archive type's box; the flags change when the dialog is read.
void SelectAllArchiveTypes(HWND dialog);
void EnableDialogItem(HWND dialog, int id, bool enable);
