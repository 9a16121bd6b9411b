// Entries below a folder reached through checked handles (NT
// family): each folder on the way is opened once, relative to its parent's
// handle and never through a link, its real name checked and its handle
// kept; an entry is opened relative to its folder's handle and goes through
// that same handle only when its real name is exactly folder + "\" + name.
// Whatever is renamed or swapped for a link meanwhile, no handle leads out.
#pragma once
#include <windows.h>

struct CheckedTree;

// Opens the folder (a full path ending in a backslash) with the real names
// of the program and the list; NULL where the system lacks the calls (the
// 9x family) or the folder cannot be opened: then names are the road.
CheckedTree* OpenCheckedTree(const char* folder, const char* program, const char* list);
void CloseCheckedTree(CheckedTree* tree);

enum CheckedEnd {
    kCheckedRemoved,   // gone, through its own handle
    kCheckedAbsent,    // not there, or a folder on its way is not
    kCheckedNotEmpty,  // a folder that still holds something
    kCheckedRefused,   // it leads elsewhere: a link, a swapped folder, another name of a file
    kCheckedLeft,      // the listed file, but removing it would change a file another name holds
    kCheckedLater,     // the program itself or the list: removed at the end
    kCheckedInUse,     // the listed file, held by others: the rename and the restart may take it
};
// One listed name (relative, in the ANSI code page). Read-only and the
// like are cleared through the handle when they stop the removal.
CheckedEnd RemoveChecked(CheckedTree* tree, const char* relative);
// Clears read-only, hidden and system of a listed folder that stays.
void ClearCheckedFolder(CheckedTree* tree, const char* relative);
