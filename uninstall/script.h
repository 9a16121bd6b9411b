// Text of the self-removal script Uninstall_Kvx.Bat and of the restart
// entries of wininit.ini: plain text, built in the caller's buffers.
#pragma once
#include <stddef.h>

enum { kRemovalAttempts = 5 };

// The script for the program file, its folder and the script's own path:
// wait for the program to end, try five times to delete it and remove the
// folder, start it with /warning when it is still there, delete the script.
// Lines end in CR LF, the last one without; every path is quoted, and a '%'
// in a path is doubled so that the interpreter reads it as itself. False
// when the text does not fit into size bytes (then nothing is to be written).
bool BuildRemovalScript(char* dst, size_t size, const char* program, const char* folder,
                        const char* script, bool ntFamily);

// Copies a profile text of length bytes into out with the line "NUL=<name>"
// added at the end of its [Rename] section (or a new section at the end), so
// that every file scheduled keeps a line of its own. outLength receives the
// new length. False when out (size bytes) is too small.
bool AddRenameEntry(const char* text, size_t length, const char* name, char* out, size_t size,
                    size_t* outLength);
