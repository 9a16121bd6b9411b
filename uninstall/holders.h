// Programs that hold listed files open, found, closed and restarted through
// the system's Restart Manager where there is one.
#pragma once
#include <windows.h>
#include <stddef.h>

struct HolderSession;

// A session of the system's Restart Manager; NULL without one (before NT 6,
// library or session missing: files in use go to the restart as ever).
HolderSession* StartHolderSession();
// Adds an existing file, by its full name, to those asked about.
void AddHeldFile(HolderSession* s, const char* full);
// The programs other than this one that hold the files, one a line, into
// names (size bytes; names that do not fit are left out for a "..." line);
// false when none does.
bool ListHolders(HolderSession* s, char* names, size_t size);
// Asks them to close; what stays open is left for the restart.
void CloseHolders(HolderSession* s);
// Starts again those of them the system can restart; the session ends.
void EndHolderSession(HolderSession* s, bool restart);
