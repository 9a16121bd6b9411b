// What every dialog of the setup run does first with each message.
#pragma once
#include <windows.h>

// Translation, scaling and right-to-left layout, and the dialog's help topic
// (helpTopic may be NULL: no help). Never consumes a message: the result is
// always FALSE and the dialog goes on with its own handling.
BOOL CommonDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                      const char* helpTopic, const char* templateName);
