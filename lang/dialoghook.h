// The language's part of every dialog message: translation, scaling,
// right-to-left layout, and which messages ask for the dialog's help.
#pragma once
#include <windows.h>

// Translates and scales the dialog at WM_INITDIALOG and mirrors it when it
// gets its font. Never consumes a message.
void TranslateDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const char* templateName);
// helpTopic when the message asks for help (F1, the Help button), else
// NULL; helpTopic may be NULL (no help).
const char* RequestedHelpTopic(UINT message, WPARAM wParam, LPARAM lParam, const char* helpTopic);

// Translates the caption and the controls' texts, and applies the dialog's
// scaling entry.
void TranslateDialog(HWND dialog, const char* templateName);
// The dialog's width and height percentages; true unless both are 100.
bool ReadDialogScale(const char* templateName, int* width, int* height);
// Adds WS_EX_LAYOUTRTL when the user interface is right to left.
void MirrorWindow(HWND window);
