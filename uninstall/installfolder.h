// The installation folder and the names its list gives, as the system
// resolves them: a list line acts only on a name inside the folder and
// never through a link, and the program and the list are known under every
// name the system gives them.
#pragma once
#include <windows.h>

enum { kEntryPathSize = 1024 };
// The installation list, in the installation folder.
const char kListName[] = "Uninstall.lst";

struct InstallFolder {
    char Program[kEntryPathSize];   // the running program's full path
    char Folder[kEntryPathSize];    // the installation folder, ending with a backslash
    char Resolved[kEntryPathSize];  // the same as the system resolves the text
    char ProgramName[MAX_PATH];     // the program's long name
    WCHAR Final[kEntryPathSize];    // where the folder really is; empty where the system cannot tell
};

enum FolderState {
    kFolderEntered,   // the folder is the current directory
    kFolderNone,      // the program path names no folder: nothing to do
    kFolderUnusable,  // the path has no exact ANSI form or cannot be entered
};
// Reads the program's path and makes its folder the current directory.
FolderState EnterInstallFolder(InstallFolder& f);

enum NameKind {
    kNameRefused,  // outside the folder, through a link, or not to be resolved
    kNameInside,     // a file or folder of the installation
    kNameLink,     // a link in the folder: only the link itself may go
};
// The full name of a list line (kEntryPathSize bytes into full) and what it is.
NameKind ExamineEntry(const InstallFolder& f, const char* line, char* full);
// Removes a link itself; false, and nothing touched, when the system does
// not show that what it would remove is the link and not its target.
bool RemoveLink(const InstallFolder& f, const char* full);
// The program itself and the list, under any of their names: removed
// later, not by the passes.
bool IsRemovedLater(const InstallFolder& f, const char* full);
