// The setup choices to and from the setup dialog's check boxes.
#pragma once
#include <windows.h>

#include "integration/options.h"

void ReadOptionsFromDialog(HWND dialog, SetupOptions* options);
void ShowOptionsInDialog(HWND dialog, const SetupOptions* options);
void SelectAllArchiveTypes(HWND dialog);
void EnableDialogItem(HWND dialog, int id, bool enable);
