// Path, text and platform helpers on ANSI strings in the caller's buffers.
#pragma once
#include <windows.h>

// Looks up the ANSI code page's lead bytes for the walkers (NextChar and
// what uses it); done once at start-up.
void LoadLeadByteTable();
// The 256 lead-byte flags of a double-byte ANSI code page; NULL for a
// single-byte one.
const bool* LeadByteFlags();

bool IsPathSeparator(char c);
bool IsDriveColon(char c);
const char* NextChar(const char* p);
char* NextChar(char* p);
const char* LastChar(const char* s);
char* FileNamePart(char* path);
const char* FileNamePart(const char* path);
// A backslash unless path is empty or ends in one; false, path unchanged,
// when the buffer of size bytes has no room for it.
bool AppendSlash(char* path, size_t size);
void StripFileName(char* path);
char* TrimTrailingSpace(char* s);
int CompareNamesNoCase(const char* a, const char* b);
bool WideToNarrow(const wchar_t* wide, char* narrow, int size);
void CopyWide(wchar_t* dst, const wchar_t* src);
bool DeleteFileEither(const char* narrow, const wchar_t* wide);
bool FileExistsEither(const char* narrow, const wchar_t* wide);

// The system's version information, asked once.
const OSVERSIONINFOA& SystemVersion();
// Major version on the NT family, 0 on the 9x family.
DWORD NtMajorVersion();
// The platform branches of the program, named once.
inline bool IsNtFamily() { return NtMajorVersion() != 0; }
inline bool IsNt6OrLater() { return NtMajorVersion() >= 6; }
// The Restart Manager came with NT 6 (Vista).
inline bool HasRestartManager() { return NtMajorVersion() >= 6; }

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
