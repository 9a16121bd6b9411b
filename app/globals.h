// Process-wide state shared by the run modes and the dialogs.
#pragma once
#include <windows.h>

extern bool SilentMode;
extern char OpenAfterSetup[1024];
extern HICON DialogIcon;
extern HFONT BoldFont;
