// What every dialog does first with each message: translation, scaling,
// right-to-left layout and help topics.
#pragma once
#include <windows.h>

// helpTopic may be NULL (no help on F1). Never consumes a message: the
// result is always FALSE and the dialog goes on with its own handling.
BOOL CommonDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                      const char* helpTopic, const char* templateName, bool propertySheetPage);

// Translates the caption (not on a property-sheet page) and the controls'
// texts, and applies the dialog's scaling entry.
void TranslateDialog(HWND dialog, const char* templateName, bool propertySheetPage);
// The dialog's width and height percentages; true unless both are 100.
bool ReadDialogScale(const char* templateName, int* width, int* height);
// Adds WS_EX_LAYOUTRTL when the user interface is right to left.
void MirrorWindow(HWND window);
