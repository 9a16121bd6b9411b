// The command line as the system has it: read wide, so that a log's name
// keeps every character, and handed to the switch reader as UTF-8 (every
// separator, quote and blank it looks for is ASCII, which UTF-8 never uses
// inside another character).
#pragma once
#include <windows.h>
#include <stddef.h>

// The whole command line (on the 9x family its ANSI one widened); "" when
// there is none or no memory for it. Kept for the whole run.
const WCHAR* WholeCommandLine();
// The switches: the UTF-8 text after the program's own path. The start-up
// code's tail stops at the first blank of an unquoted path, which would
// leave the rest of the path to be read as switches. Kept for the whole run.
const char* SwitchTextUtf8();
// length bytes of UTF-8 text as a terminated wide string in dst (size
// characters); false, with dst empty, when it is not UTF-8 or does not fit.
bool Utf8ToWide(const char* text, size_t length, WCHAR* dst, size_t size);
