// Deletion at the next restart: on the NT family through the system's list
// of pending moves, on the 9x family by a "NUL=" line in the [Rename]
// section of wininit.ini. The text of that line is free of windows.h.
#pragma once
#include <stddef.h>

// Schedules the file or empty folder name; true when the system took the order.
bool ScheduleDeletion(const char* name);

// Copies a profile text of length bytes into out with the line "NUL=<name>"
// added at the end of its [Rename] section (or a new section at the end), so
// that every file scheduled keeps a line of its own. outLength receives the
// new length. False when out (size bytes) is too small.
bool AddRenameEntry(const char* text, size_t length, const char* name, char* out, size_t size,
                    size_t* outLength);
