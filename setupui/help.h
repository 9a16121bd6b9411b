// The HTML Help viewer, loaded on first use and closed at exit.
#pragma once
#include <windows.h>

// topic NULL shows the table of contents.
void ShowHelp(HWND owner, const char* topic);
void CloseHelp();

class UnloadHelpSystem {
public:
    UnloadHelpSystem() {}
    ~UnloadHelpSystem() { CloseHelp(); }
};
