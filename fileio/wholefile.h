// A file written in one go: the program's templates and the replacement
// texts it builds. (The log and the self-removal script keep handles of
// their own: they are written piecewise or held open.)
#pragma once
#include <windows.h>

// Creates or replaces path with exactly size bytes of data, flushed to
// disk; false, and no file left, when it cannot be written whole.
bool WriteWholeFile(const char* path, const void* data, DWORD size);
