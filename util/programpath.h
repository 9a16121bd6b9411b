// The running program's own path and folder, and the files beside it.
#pragma once
#include <windows.h>
#include <stddef.h>

// The running program's full path; false, with dst empty, when it does not
// fit into size bytes (a cut path would name another file).
bool GetProgramPath(char* dst, size_t size);
// The running program's path as the system has it (wide); false, with dst
// empty, when it does not fit into size characters.
bool GetProgramPathW(WCHAR* dst, size_t size);
// Its folder, cut as GetProgramFolder cuts.
bool GetProgramFolderW(WCHAR* dst, size_t size);
// True when programPath (GetProgramPath's) names the file the system
// started: no best-fit or default character of the ANSI code page stands
// in for one it lacks, so the name leads to no other file. Always true on
// the 9x family, whose names are ANSI.
bool HasExactAnsiForm(const char* programPath);
// The program's folder, without a final backslash except at a root ("C:\");
// false, with dst empty, when it does not fit or there is no folder part.
bool GetProgramFolder(char* dst, size_t size);
// path with its name part replaced by siblingName; false, with dst empty,
// when that does not fit into size bytes.
bool BuildSiblingOf(const char* path, const char* siblingName, char* dst, size_t size);
// The running program's path with its name part replaced by siblingName
// (a file beside the program); false, with dst empty, when it does not fit
// or the path has no exact ANSI form (the name would lead to another
// folder's file).
bool BuildSiblingPath(const char* siblingName, char* dst, size_t size);
