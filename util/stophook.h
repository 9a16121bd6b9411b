// A point before each change the program makes to the registry or to files,
// where a test build may end the program as a power loss would: there the
// tests show that a second run finishes what a run cut short began. The
// program's own build does nothing there.
#pragma once

// what: the kind of change; where: the key or file; detail: a value or
// subkey name, or NULL.
void ReachChange(const char* what, const char* where, const char* detail);
