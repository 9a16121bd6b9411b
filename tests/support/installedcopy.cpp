/*
 * Copies the running test program and a recorder into each requested folder, runs the copies one
 * after another and folds their exit codes into one status. The child learns that it is a copy
 * from the environment variable kMarker, which is set only around CreateProcessA and inherited.
 * The copies write to the parent's standard handles, so their output joins its own. A separate
 * part asks Wine's mount manager to define a drive letter for a folder on C:.
 */
#include "tests/support/installedcopy.h"

#include <windows.h>
#include <winioctl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/wintest.h"

namespace installedcopy {

static const char kMarker[] = "QZ_INSTALLED_COPY";

bool IsInstalledCopy() { return getenv(kMarker) != nullptr; }

std::string ProgramPath()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    return std::string(path, n);
}

std::string ProgramFolder()
{
    std::string p = ProgramPath();
    size_t slash = p.rfind('\\');
    std::string folder = p.substr(0, slash);
    // For a program in a root, "C:\x.exe" gives "C:", which would mean the drive's current
    // directory, so the backslash is put back.
    if (folder.size() == 2 && folder[1] == ':') folder += "\\";
    return folder;
}

static bool MakeFolders(const std::string& folder)
{
    // Index 3 skips the root. For "C:\A\B" this makes "C:\A" at i = 4 and "C:\A\B" at i = 6.
    // Results are ignored because an existing folder also makes the call fail; the attributes read
    // afterwards decide.
    for (size_t i = 3; i <= folder.size(); ++i)
        if (i == folder.size() || folder[i] == '\\') CreateDirectoryA(folder.substr(0, i).c_str(), NULL);
    return GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES;
}

static int RunCopy(const std::string& exe, const std::string& arguments)
{
    std::string cmd = wintest::Quote(exe) + arguments;
    // CreateProcessA takes the command line as a writable buffer, so it gets its own
    // zero-terminated copy.
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    SetEnvironmentVariableA(kMarker, "1");
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    HANDLE handles[3] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                         GetStdHandle(STD_ERROR_HANDLE)};
    // A handle reaches the child only if it is inheritable itself and CreateProcessA is told to
    // inherit; absent handles are skipped.
    for (HANDLE h : handles)
        if (h && h != INVALID_HANDLE_VALUE) SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    si.hStdInput = handles[0];
    si.hStdOutput = handles[1];
    si.hStdError = handles[2];
    PROCESS_INFORMATION pi;
    // Text still buffered here would otherwise appear after the child's output.
    fflush(stdout);
    BOOL ok = CreateProcessA(exe.c_str(), line.data(), NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi);
    // Without this, IsInstalledCopy would turn true in the parent, and programs started later
    // would inherit the marker.
    SetEnvironmentVariableA(kMarker, NULL);
    if (!ok) {
        printf("cannot start %s: error %lu\n", exe.c_str(), GetLastError());
        return 1;
    }
    CloseHandle(pi.hThread);
    DWORD code = 1;
    // A copy still running after 240 seconds is ended with a nonzero code, so a hang counts as a
    // failure.
    if (WaitForSingleObject(pi.hProcess, 240000) != WAIT_OBJECT_0) {
        printf("%s did not end\n", exe.c_str());
        TerminateProcess(pi.hProcess, 99);
    }
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return (int)code;
}

int RunInstalledCopies(int argc, char** argv, const std::vector<CopyRun>& runs)
{
    std::string passOn;
    // argv[0] is left out, and each argument is quoted again with a blank before it, ready to
    // follow the quoted program path.
    for (int i = 1; i < argc; ++i) passOn += " " + wintest::Quote(argv[i]);
    std::string self = ProgramPath();
    std::string name = self.substr(self.rfind('\\') + 1);
    int status = 0;
    for (const CopyRun& in : runs) {
        if (!MakeFolders(in.folder)) {
            printf("cannot make %s\n", in.folder.c_str());
            return 1;
        }
        std::string base = in.folder.back() == '\\' ? in.folder : in.folder + "\\";
        std::string exe = base + name;
        if (!wintest::CopyFileTo(self, exe) ||
            !wintest::CopyFileTo(wintest::BuildPath("tests/doubles/recorder.exe"), base + "Quonzel.exe")) {
            printf("cannot install into %s\n", in.folder.c_str());
            return 1;
        }
        printf("=== checks of the copy in %s\n", in.folder.c_str());
        std::string args = passOn;
        bool hasFilter = false;
        // A filter from the caller's command line wins over the folder's own; 14 is the length of
        // "--gtest_filter".
        for (int i = 1; i < argc; ++i)
            if (strncmp(argv[i], "--gtest_filter", 14) == 0) hasFilter = true;
        if (!hasFilter && !in.filter.empty()) args += " --gtest_filter=" + in.filter;
        int rc = RunCopy(exe, args);
        // A failing copy does not stop the remaining ones, whereas a folder that cannot be
        // prepared ends the whole run.
        if (rc != 0) status = 1;
    }
    return status;
}

// Wine's mount manager extension, as its drive configuration uses it.
struct UnixDrive {
    ULONG size;
    ULONG type;
    ULONG fsType;
    DWORD serial;
    ULONGLONG unixDevice;
    WCHAR letter;
    USHORT mountPointOffset;
    USHORT deviceOffset;
    USHORT labelOffset;
};
#define QZ_IOCTL_DEFINE_UNIX_DRIVE CTL_CODE(0x6d, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS)

bool MapDriveToFolder(char letter, const std::string& windowsFolder)
{
    // The folder's Unix path: Wine answers it for a path of the prefix's C: drive.
    const char* prefix = getenv("WINEPREFIX");
    if (!prefix || windowsFolder.size() < 3 || toupper(windowsFolder[0]) != 'C') return false;
    // With the prefix "/tmp/p", "C:\Games\X" becomes "/tmp/p/drive_c/Games/X".
    std::string unixPath = std::string(prefix) + "/drive_c/" + windowsFolder.substr(3);
    for (char& c : unixPath)
        if (c == '\\') c = '/';
    // The path and its final zero follow the structure in one block; size covers both, and the
    // offset counts from the block's start. The other fields stay zero.
    std::vector<char> buffer(sizeof(UnixDrive) + unixPath.size() + 1, 0);
    UnixDrive* drive = (UnixDrive*)buffer.data();
    drive->size = (ULONG)buffer.size();
    drive->type = DRIVE_FIXED;
    drive->letter = (WCHAR)tolower(letter);
    drive->mountPointOffset = sizeof(UnixDrive);
    memcpy(buffer.data() + sizeof(UnixDrive), unixPath.c_str(), unixPath.size() + 1);
    HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, 0);
    if (manager == INVALID_HANDLE_VALUE) return false;
    DWORD got = 0;
    BOOL ok = DeviceIoControl(manager, QZ_IOCTL_DEFINE_UNIX_DRIVE, buffer.data(), drive->size, NULL, 0, &got, NULL);
    CloseHandle(manager);
    return ok != 0;
}

}  // namespace installedcopy
