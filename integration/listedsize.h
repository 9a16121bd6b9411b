// The size of an installation as the installed-programs list shows it.
#pragma once
#include <windows.h>

// KiB (rounded up) of the files Uninstall.lst in folder (ending with a
// backslash) names that are there now; names leading out of the folder
// count nothing. False when the list cannot be read.
bool ReadListedKiB(const char* folder, DWORD* kib);
