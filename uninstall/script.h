// Text of the self-removal scripts: plain text, built in the caller's
// buffers.
#pragma once
#include <stddef.h>

enum { kRemovalAttempts = 5, kNtRemovalTries = 20 };

// Both scripts start with "@echo off": the interpreter echoes nothing into
// whatever output the program was given. Lines end in CR LF, the last one
// without; every path is
// quoted, and a '%' in a path is doubled so that the interpreter reads it
// as itself. False when the text does not fit into size bytes (then nothing
// is to be written).
//
// NT family: starts nothing from the installation folder. Up to
// kNtRemovalTries times, a second apart (the system's ping, by its full
// path, waits), it deletes the program file until it is gone, then removes
// the folder. A program path that names a folder is never deleted into.
// The script file is removed by the system when its interpreter ends.
bool BuildNtRemovalScript(char* dst, size_t size, const char* program, const char* folder, const char* ping);
// 9x family, whose interpreter has no counting: waits for the program with
// "start /wait <program> /wait", tries five times to delete it and remove
// the folder, starts it with /warning when it is still there, deletes the
// script at its own path.
bool BuildNinexRemovalScript(char* dst, size_t size, const char* program, const char* folder, const char* script);
