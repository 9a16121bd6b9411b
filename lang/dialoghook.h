// What every dialog does first with each message: translation, scaling,
// right-to-left layout and help topics.
#pragma once
#include <windows.h>

// helpTopic may be NULL (no help on F1).
BOOL CommonDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                      const char* helpTopic, const char* templateName, bool propertySheetPage);
