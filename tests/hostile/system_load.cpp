// Loads the library its command line names with the program's own loading
// code, in a process that has loaded nothing of the library's road yet:
//   <name>          the program's road: the restricted search, then the
//                   library from the system folder
//   /alone <name>   the library from the system folder without the
//                   restricted search, as systems without it load it
//   /bare <name>    the restricted search, then a plain load by name
// Exits with 0 when the library loaded.
#include <windows.h>
#include <string.h>

#include "util/sysload.h"

static bool TakeSwitch(const char** line, const char* name)
{
    size_t n = strlen(name);
    if (strncmp(*line, name, n) != 0) return false;
    *line += n;
    return true;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    const char* name = commandLine;
    bool alone = TakeSwitch(&name, "/alone ");
    bool bare = !alone && TakeSwitch(&name, "/bare ");
    if (!alone) RestrictLibrarySearch();
    HMODULE loaded = bare ? LoadLibraryA(name) : LoadSystemLibrary(name);
    return loaded ? 0 : 1;
}
