// The integration steps name every file beside the running program. These
// test programs therefore run their checks from a copy of themselves in an
// installation folder, with recorder.exe as Quonzel.exe beside it.
#pragma once
#include <string>
#include <vector>

namespace installedcopy {

// One run of the copy: its folder and the checks it runs there.
struct CopyRun {
    std::string folder;  // where the copy runs, e.g. "C:\\Program Files\\Quonzel Test"
    std::string filter;  // gtest filter for the checks that run there
};

// In the copy: true. In the program started by ctest: false.
bool IsInstalledCopy();
// Folder of the running program, without a trailing backslash (except a root).
std::string ProgramFolder();
std::string ProgramPath();

// Installs and runs a copy in each folder in turn (its output goes to ours);
// the result is 0 when every copy passed.
int RunInstalledCopies(int argc, char** argv, const std::vector<CopyRun>& runs);

// Maps a drive letter ('d') to a folder of the prefix, through Wine's mount manager.
bool MapDriveToFolder(char letter, const std::string& windowsFolder);

}  // namespace installedcopy
