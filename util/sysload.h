// Loading of system libraries. The program runs elevated from a folder that
// other code may write to: no library is ever taken from beside the program
// or from the current directory.
#pragma once
#include <windows.h>
#include <stddef.h>

// Takes the program's folder and the current directory out of the library
// search of the whole process; the first thing the program does.
void RestrictLibrarySearch();
// The library name from the system folder, with its own imports from there
// as well; NULL when it is not there or its path does not fit.
HMODULE LoadSystemLibrary(const char* name);
// "<system folder>\<name>" into dst; false when it does not fit.
bool BuildSystemPath(const char* name, char* dst, size_t size);
// An entry of a system library the program already has loaded (kernel32,
// advapi32, ole32), looked up because older systems lack it; NULL there.
FARPROC SystemEntry(const char* module, const char* name);
