// The pieces of the main routine: start-up resources, the installer's
// silent switch, the actions of the switches and the warning message.
#pragma once
#include <windows.h>
#include <stddef.h>

#include "app/switches.h"

// riched32.dll and its imports from the system folder; NULL when absent.
HMODULE LoadRichEditLibrary();
// The bold font of the completion dialog: 12 pixels high at 96 DPI, scaled
// with the system's DPI (the program is DPI aware).
HFONT CreateBoldFont();

// The run's flags from the switches of line and the installer's sfxcmd
// variable (whatever its length); nothing is done while reading.
RunFlags ReadRunSwitches(const char* line);

// The waits and warnings of the line, in their order.
void PerformActions(const RunFlags& flags);
// The wait switch: the self-removal script's only pause.
void PauseForScript();

// "<5105>\n<5106 with programPath>" into dst; a text that does not fit is
// cut at the end of dst, terminated, and false is returned.
bool ComposeWarningText(char* dst, size_t size, const char* programPath);
// The program file at programPath is still there: the user deletes it (the
// warning switch, and an uninstall whose script cannot remove it).
void ShowWarning(const char* programPath);
// The system's text for error (its trailing line break cut), or "error <n>"
// where the system has none or it does not fit into size bytes.
bool DescribeSystemError(DWORD error, char* dst, size_t size);
// The setup dialog could not be made (error from DialogBoxParamA's -1):
// the user is told why, and that nothing was changed.
void ReportNoSetupDialog(DWORD error);
// True when setup may act on the program's folder. When the program's path
// has no exact ANSI form every name setup registers would lead to another
// folder: it is logged, the user is told so unless silent, and false is returned.
bool ConfirmSetupFolder(bool silent);
