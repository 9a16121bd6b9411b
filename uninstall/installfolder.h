// The installation folder and, on the 9x family (which has no links), the
// names its list gives as the system resolves them: a list line acts only
// on a name inside the folder, and the program and the list are known
// under every name the system gives them. The NT family checks each entry
// through handles (fileio/checkedtree.h).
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
};

enum FolderState {
    kFolderEntered,   // the folder is the current directory
    kFolderNone,      // the program path names no folder: nothing to do
    kFolderUnusable,  // the path has no exact ANSI form or cannot be entered
};
// Reads the program's path and makes its folder the current directory.
FolderState EnterInstallFolder(InstallFolder& f);

// The full name of a list line (kEntryPathSize bytes into full); false
// when it is outside the folder or does not fit.
bool ExamineEntry(const InstallFolder& f, const char* line, char* full);
// The program itself and the list, under any of their names: removed
// later, not by the passes.
bool IsRemovedLater(const InstallFolder& f, const char* full);
// The log's check of a file already at its path (util/log.h): never the
// program, the list or a file of the installation folder, whatever name
// leads to it (on the NT family by the file's identity and real name).
bool MayTakeLog(const WCHAR* path, HANDLE existing);
