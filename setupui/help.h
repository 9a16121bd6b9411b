// The HTML Help viewer, loaded on first use and closed at exit.
#pragma once
#include <windows.h>

// topic NULL shows the table of contents.
void ShowHelp(HWND owner, const char* topic);
void CloseHelp();

enum { kHelpTopicPathSize = 1076 };
// "<help file>::/html/<topic>.htm" into dst (kHelpTopicPathSize bytes);
// false when it does not fit, and then dst must not be used.
bool BuildHelpTopicPath(char* dst, size_t size, const char* helpFile, const char* topic);

class UnloadHelpSystem {
public:
    UnloadHelpSystem() {}
    ~UnloadHelpSystem() { CloseHelp(); }
};
