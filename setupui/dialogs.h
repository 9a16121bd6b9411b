// Dialog procedures of the setup run.
#pragma once
#include <windows.h>

// What the entry point gives the setup run's dialogs, and gets back.
struct SetupRun {
    HICON DialogIcon;           // the big icon of the setup and completion dialogs
    HFONT BoldFont;             // the completion dialog's closing line
    char OpenAfterSetup[1024];  // set on acceptance: the program group folder, or empty
};

// SetupDialogProc and DoneDialogProc take a SetupRun that outlives the
// dialog as their creation parameter.
INT_PTR CALLBACK SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ContextItemsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DoneDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
