// The run's own folder for what outlives it on the NT family: the program
// file that the self-removal script deletes. It is made on the installation's volume (a move does not
// leave the volume) with a DACL of its own, protected from inheritance:
// only administrators and the system may change it, so that nothing the
// restart or the script later does by its path can be steered elsewhere.
#pragma once
#include <windows.h>

struct AsideFolder {
    char Path[1024];  // "<volume>\QuonzelUninstall.<8 hex digits>", no trailing backslash
    HANDLE Handle;    // the folder itself, for moves into it; NULL until made
    unsigned Count;   // entries moved in
    bool Tried;       // made once per run at most
};

// Makes the folder on the first call (later calls answer the same); false
// when it cannot be made: nothing is moved then.
bool OpenAsideFolder(AsideFolder* aside, const char* installFolder);
// A new name for an entry moved in ("<N>_<name part>"), wide, and its full
// path (ANSI, 1024 bytes); false when it does not fit.
bool NextAsideName(AsideFolder* aside, const char* namePart, WCHAR* wide, size_t wideSize, char* full);
void CloseAsideFolder(AsideFolder* aside);
