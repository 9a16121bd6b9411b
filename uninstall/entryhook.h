// A point of the removal passes where a test build may stop the program:
// there the tests change the folder while the passes run. The program's
// own build does nothing there.
#pragma once

// Called before each listed entry is taken on, with its name as listed.
void ReachListedEntry(const char* name);
