// Start-up and exit of the process-wide objects, in one fixed order. The
// entry point holds one ProcessLifetime for the whole run.
#pragma once
#include <windows.h>

#include "setupui/help.h"

class ProcessLifetime {
public:
    // In this order: the help unloader, the lead byte table, the failure
    // reporter, the language module (from the folder of modulePath; NULL:
    // beside the program), the language file languageFile.
    ProcessLifetime(HINSTANCE instance, const char* modulePath, const char* languageFile);
    // The reverse: the language file, the language module, the help viewer last.
    ~ProcessLifetime();

private:
    // The first member: built before the body below runs, torn down after
    // the destructor's body has run.
    UnloadHelpSystem HelpUnloader;

    ProcessLifetime(const ProcessLifetime&);
    ProcessLifetime& operator=(const ProcessLifetime&);
};
