// Path and name helpers on ANSI strings in the caller's buffers, and the
// files named by either an ANSI or a wide name.
#pragma once
#include <windows.h>

bool IsDriveColon(char c);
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
