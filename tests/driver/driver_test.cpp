// The integration driver and the installed-programs entry, run from copies
// in "C:\Program Files\Quonzel Test" and at the root of a drive D: (see main).
#include <aclapi.h>
#include <algorithm>
#include <shlobj.h>
#include <gtest/gtest.h>

#include "integration/integration.h"
#include "integration/private.h"
#include "lang/messages.h"
#include "tests/support/assoc.h"
#include "tests/support/installedcopy.h"

using namespace assoc;
static const HKEY LM = HKEY_LOCAL_MACHINE;
static const HKEY CR = HKEY_CLASSES_ROOT;
static const char kAppPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quonzel.exe";
static const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quonzel archiver";

static std::string DumpLine(const std::string& name, DWORD type, const std::string& bytes)
{
    std::string line = "\"" + name + "\" type=" + std::to_string(type) + " bytes=";
    for (unsigned char c : bytes) {
        char hex[4];
        snprintf(hex, sizeof hex, "%02x", c);
        line += hex;
    }
    return line + "\n";
}

static std::string ExpectedAppPath(const std::string& program, const std::string& folder)
{
    return std::string("[") + kAppPath + "]\n" + DumpLine("", REG_SZ, SzBytes(program)) +
           DumpLine("Path", REG_SZ, SzBytes(folder));
}

// The day as the entry records it, asked here: yyyymmdd.
static std::string Today()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char date[16];
    snprintf(date, sizeof date, "%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
    return date;
}

// The entry as a deployment tool reads it: self's command, quiet with /S,
// the version of the program's resource (1.0.0.0), the folder it lives in.
// kib: EstimatedSize, or -1 where there is no list to count.
static std::string ExpectedUninstallEntry(const std::string& name, const std::string& self, const std::string& icon,
                                          long long kib = -1, const std::string& homePage = "https://www.quonzel.example/")
{
    std::string folder = self.substr(0, self.rfind('\\'));
    if (folder.size() == 2) folder += "\\";  // a drive root keeps its backslash
    std::vector<std::string> lines = {
        DumpLine("DisplayIcon", REG_SZ, SzBytes(icon)),
        DumpLine("DisplayName", REG_SZ, SzBytes(name)),
        DumpLine("DisplayVersion", REG_SZ, SzBytes("1.0.0.0")),
        DumpLine("InstallDate", REG_SZ, SzBytes(Today())),
        DumpLine("InstallLocation", REG_SZ, SzBytes(folder)),
        DumpLine("NoModify", REG_DWORD, DwordBytes(1)),
        DumpLine("NoRepair", REG_DWORD, DwordBytes(1)),
        DumpLine("Publisher", REG_SZ, SzBytes("Quonzel")),
        DumpLine("QuietUninstallString", REG_SZ, SzBytes("\"" + self + "\" /S")),
        DumpLine("URLInfoAbout", REG_SZ, SzBytes(homePage)),
        DumpLine("UninstallString", REG_SZ, SzBytes("\"" + self + "\"")),
    };
    if (kib >= 0) lines.push_back(DumpLine("EstimatedSize", REG_DWORD, DwordBytes((DWORD)kib)));
    // Sorted, as the dump lists them.
    std::sort(lines.begin(), lines.end());
    std::string out = std::string("[") + kUninstall + "]\n";
    for (const std::string& l : lines) out += l;
    return out;
}

class Driver : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        // The user's link folders moved into the prefix: a template prefix may
        // share them with the host's home folder and with other test runs.
        CreateDirectoryA("C:\\QuonzelTestUser", NULL);
        for (const char* name : {"Desktop", "Programs", "Start Menu"}) {
            std::string folder = std::string("C:\\QuonzelTestUser\\") + name;
            CreateDirectoryA(folder.c_str(), NULL);
            wintest::WriteString(HKEY_CURRENT_USER,
                            "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", name,
                            folder);
        }
    }
    void TearDown() override
    {
        Reset();
        FreeLanguageModule(TheLanguageModule);
    }
    static void Reset()
    {
        ResetAssociationState();
        wintest::DeleteTree(LM, kAppPath);
        wintest::DeleteTree(LM, kUninstall);
    }
};

TEST_F(Driver, WithMachineRightsEveryStepRunsAndBothEntriesHoldExactlyTheirValues)
{
    std::string folder = installedcopy::ProgramFolder();
    ASSERT_EQ(folder, "C:\\Program Files\\Quonzel Test");
    std::string program = folder + "\\Quonzel.exe";
    SetupOptions options = Options({0, 1, 5, kFlagShellIntegration, kFlagProgramGroup});
    char openAfterSetup[1024] = "";

    for (int run = 0; run < 2; ++run) {  // a second setup writes the same values
        EXPECT_TRUE(ApplySetupOptions(&options, openAfterSetup));
        RegisterUninstallEntry();
        EXPECT_EQ(wintest::DumpTree(LM, kAppPath), ExpectedAppPath(program, folder));
        EXPECT_EQ(wintest::DumpTree(LM, kUninstall),
                  ExpectedUninstallEntry("Quonzel archiver", installedcopy::ProgramPath(), program));
    }
    // UninstallString is quoted: the path has a blank.
    EXPECT_EQ(wintest::ReadString(LM, kUninstall, "UninstallString"), "\"" + folder + "\\driver_test.exe\"");
    // Associations, New-menu entries and file classes were applied.
    ExpectString(CR, ".kvx", "", "Quonzel");
    ExpectString(CR, ".zip", "", "Quonzel.ZIP");
    ExpectString(CR, ".ace", "", "Quonzel");
    EXPECT_FALSE(wintest::KeyExists(CR, ".cab"));
    EXPECT_TRUE(wintest::KeyExists(CR, ".kvx\\ShellNew"));
    ExpectString(CR, "Quonzel\\shell\\open\\command", "", "\"" + program + "\" \"%1\"");
    ExpectString(CR, ".rev", "", "Quonzel.REV");
    // The links step had the buffer for the program group's folder.
    DWORD attributes = GetFileAttributesA(openAfterSetup);
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << openAfterSetup;
    if (openAfterSetup[0]) wintest::RemoveTree(openAfterSetup);
}

TEST_F(Driver, FileClassesAreWrittenEvenWhenNoTypeIsChosen)
{
    SetupOptions options = NoOptions();
    char openAfterSetup[1024] = "";
    EXPECT_TRUE(ApplySetupOptions(&options, openAfterSetup));
    EXPECT_FALSE(wintest::KeyExists(CR, ".kvx"));
    ExpectString(CR, "Quonzel", "", "Quonzel archive");
    ExpectString(CR, "Quonzel.ZIP", "", "Quonzel ZIP archive");
}

TEST_F(Driver, DisplayNameComesFromTheLanguageModule)
{
    std::string module = installedcopy::ProgramFolder() + "\\kvxlng.dll";
    ASSERT_TRUE(wintest::CopyFileTo(wintest::BuildPath("tests/fixtures/langmodule/kvxlng.dll"), module));
    LoadLanguageModule(TheLanguageModule, GetModuleHandleA(NULL), NULL);
    ASSERT_TRUE(TheLanguageModule.Loaded);
    RegisterUninstallEntry();
    FreeLanguageModule(TheLanguageModule);
    DeleteFileA(module.c_str());
    ExpectString(LM, kUninstall, "DisplayName", "Quonzel Archivierer");
    ExpectString(LM, kUninstall, "URLInfoAbout", "https://www.quonzel.example/de/");
}

// EstimatedSize: the listed files that are there at setup, in KiB rounded
// up; folders, missing names and names leading out of the folder count nothing.
TEST_F(Driver, EstimatedSizeCountsTheListedFilesThatAreThere)
{
    const std::string folder = installedcopy::ProgramFolder();
    const std::string list = folder + "\\Uninstall.lst";
    CreateDirectoryA((folder + "\\sizes").c_str(), NULL);
    ASSERT_TRUE(wintest::WriteFileBytes(folder + "\\sizes\\a.bin", std::string(1000, 'a')));
    ASSERT_TRUE(wintest::WriteFileBytes(folder + "\\sizes\\b.bin", std::string(2049, 'b')));
    const std::string outside = folder + "\\..\\quonzel-outside.bin";
    ASSERT_TRUE(wintest::WriteFileBytes(outside, std::string(100000, 'o')));
    ASSERT_TRUE(wintest::WriteFileBytes(list, "sizes\\a.bin\r\nsizes\\b.bin  \r\nsizes\r\nmissing.txt\r\n"
                                              "..\\quonzel-outside.bin\r\nC:\\Windows\\win.ini\r\n"));
    RegisterUninstallEntry();
    EXPECT_EQ(wintest::ReadValue(LM, kUninstall, "EstimatedSize").data, DwordBytes(3));  // 3049 bytes
    EXPECT_EQ(wintest::DumpTree(LM, kUninstall),
              ExpectedUninstallEntry("Quonzel archiver", installedcopy::ProgramPath(), folder + "\\Quonzel.exe", 3));
    DeleteFileA(list.c_str());
    DeleteFileA(outside.c_str());
    wintest::RemoveTree(folder + "\\sizes");
}

// HKEY_LOCAL_MACHINE replaced, for this process, by a key whose App Paths
// and Uninstall keys deny writing, as for a user without rights.
class WithoutMachineRights : public Driver {
protected:
    static constexpr const char* kDenied = "Software\\QuonzelTestDeniedMachine";
    HKEY machine = NULL;
    void SetUp() override
    {
        Driver::SetUp();
        wintest::DeleteTree(HKEY_CURRENT_USER, kDenied);
        for (const char* key : {kAppPath, kUninstall}) DenyWrites(std::string(kDenied) + "\\" + key);
        // Asked before the override: the shell would record its answers there.
        linkFolders.clear();
        for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_PROGRAMS, CSIDL_STARTMENU, CSIDL_COMMON_PROGRAMS,
                          CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_STARTMENU})
            linkFolders.push_back(Folder(csidl));
        ASSERT_EQ(linkFolders[0], "C:\\QuonzelTestUser\\Desktop");
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDenied, 0, KEY_ALL_ACCESS, &machine), ERROR_SUCCESS);
        ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, NULL);
        RegCloseKey(machine);
        wintest::DeleteTree(HKEY_CURRENT_USER, kDenied);
        Driver::TearDown();
    }
    static void DenyWrites(const std::string& key)
    {
        HKEY k;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k, NULL),
                  ERROR_SUCCESS);
        EXPLICIT_ACCESSA ea[2];
        ZeroMemory(ea, sizeof ea);
        ea[0].grfAccessPermissions = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
        ea[0].grfAccessMode = DENY_ACCESS;
        ea[1].grfAccessPermissions = KEY_ALL_ACCESS;
        ea[1].grfAccessMode = GRANT_ACCESS;
        for (EXPLICIT_ACCESSA& e : ea) {
            e.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
            e.Trustee.ptstrName = (char*)"EVERYONE";
        }
        PACL acl = NULL;
        ASSERT_EQ(SetEntriesInAclA(2, ea, NULL, &acl), (DWORD)ERROR_SUCCESS);
        SECURITY_DESCRIPTOR sd;
        InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
        EXPECT_EQ(RegSetKeySecurity(k, DACL_SECURITY_INFORMATION, &sd), ERROR_SUCCESS);
        RegCloseKey(k);
        LocalFree(acl);
    }
    static std::string Folder(int csidl)
    {
        char path[MAX_PATH] = "";
        SHGetFolderPathA(NULL, csidl, NULL, 0, path);
        return path;
    }
    std::vector<std::string> linkFolders;
    std::string Snapshot() const
    {
        std::string s = wintest::DumpTree(HKEY_CLASSES_ROOT, "") +
                        wintest::DumpTree(HKEY_CURRENT_USER, "Software\\Quonzel") +
                        wintest::DumpTree(HKEY_CURRENT_USER, kDenied);
        for (const std::string& folder : linkFolders) s += "folder " + folder + ": " + Listing(folder);
        return s + "program folder: " + Listing(installedcopy::ProgramFolder());
    }
    static std::string Listing(const std::string& folder)
    {
        std::string names;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return "\n";
        do names += std::string(fd.cFileName) + "|";
        while (FindNextFileA(h, &fd));
        FindClose(h);
        return names + "\n";
    }
};

TEST_F(WithoutMachineRights, ApplySetupOptionsChangesNothingAndReportsIt)
{
    // The refusal is real: the registry layer passes the access error through.
    HKEY probe;
    ASSERT_EQ(RegCreateKeyExA(LM, kAppPath, 0, NULL, 0, KEY_WRITE, NULL, &probe, NULL), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(RegisterAppPath());

    SetupOptions options = Options({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, kFlagDesktopLink,
                                    kFlagStartMenuLink, kFlagProgramGroup, kFlagShellIntegration,
                                    kFlagMenuIcons});
    std::string before = Snapshot();
    char openAfterSetup[1024] = "";
    EXPECT_FALSE(ApplySetupOptions(&options, openAfterSetup));
    EXPECT_EQ(openAfterSetup[0], 0);
    std::string after = Snapshot();
    EXPECT_TRUE(after == before) << "the registry or the link folders changed";
    if (after != before) {
        wintest::WriteFileBytes(wintest::BuildPath("tests/driver/before.txt"), before);
        wintest::WriteFileBytes(wintest::BuildPath("tests/driver/after.txt"), after);
    }

    // The entry's writes fail silently.
    RegisterUninstallEntry();
    EXPECT_EQ(wintest::DumpTree(HKEY_CURRENT_USER, std::string(kDenied) + "\\" + kUninstall),
              std::string("[") + kDenied + "\\" + kUninstall + "]\n");
}

// In the copy at the root of drive D:.
TEST(DriveRoot, TheRootKeepsItsBackslashAsTheProgramFolder)
{
    ASSERT_EQ(installedcopy::ProgramFolder(), "D:\\");
    wintest::DeleteTree(LM, kAppPath);
    wintest::DeleteTree(LM, kUninstall);
    EXPECT_TRUE(RegisterAppPath());
    RegisterUninstallEntry();
    EXPECT_EQ(wintest::DumpTree(LM, kAppPath), ExpectedAppPath("D:\\Quonzel.exe", "D:\\"));
    EXPECT_EQ(wintest::DumpTree(LM, kUninstall),
              ExpectedUninstallEntry("Quonzel archiver", "D:\\driver_test.exe", "D:\\Quonzel.exe"));
    wintest::DeleteTree(LM, kAppPath);
    wintest::DeleteTree(LM, kUninstall);
}

// A program path too long for the command's buffer: no entry at all, rather
// than one that cannot uninstall.
TEST_F(Driver, AnEntryIsWrittenWholeOrNotAtAll)
{
    std::string longest = "C:\\" + std::string(1023 - 3 - 14, 'p') + "\\uninstall.exe";
    ASSERT_EQ(longest.size(), 1023u);
    RegisterUninstallEntryFor(longest.c_str());
    std::string icon = longest.substr(0, longest.size() - 13) + "Quonzel.exe";
    EXPECT_EQ(wintest::DumpTree(LM, kUninstall), ExpectedUninstallEntry("Quonzel archiver", longest, icon));
    wintest::DeleteTree(LM, kUninstall);

    std::string tooLong = "C:\\" + std::string(1024 - 3 - 14, 'p') + "\\uninstall.exe";
    RegisterUninstallEntryFor(tooLong.c_str());
    EXPECT_FALSE(wintest::KeyExists(LM, kUninstall));
}

int main(int argc, char** argv)
{
    if (!installedcopy::IsInstalledCopy()) {
        // A folder of the prefix's C: drive becomes D:\.
        std::string root = "C:\\QuonzelDriveD";
        CreateDirectoryA(root.c_str(), NULL);
        if (!installedcopy::MapDriveToFolder('d', root)) {
            printf("cannot map drive D: to %s\n", root.c_str());
            return 1;
        }
        return installedcopy::RunInstalledCopies(argc, argv,
                                      {{"C:\\Program Files\\Quonzel Test", "-DriveRoot.*"},
                                       {"D:\\", "DriveRoot.*"}});
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
