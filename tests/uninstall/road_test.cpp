// The uninstall run end to end in a test installation: setup first, then the
// silent uninstall and its script; what is gone, what is given back, and the
// runs that end early or find nothing to withdraw.
#include <gtest/gtest.h>
#include <cstdio>
#include "tests/uninstall/installation.h"

namespace {

const char kUninstallEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quonzel archiver";
const char kAppPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quonzel.exe";

// A list in every shape the installer may write: folders before their
// files, CR LF and LF, trailing blanks and tabs, empty lines, no final LF.
const char kRoadList[] =
    "docs\r\n"
    "docs\\sub\r\n"
    "docs\\sub\\deep.txt   \r\n"
    "\r\n"
    "docs\\readme.txt\n"
    "   \n"
    "Quonzel.exe\n"
    "kvxext.dll\t\n"
    "kvxext64.dll \r\n"
    "readonly.txt\n"
    "hidden.txt\r\n"
    "kvxblank.dat\n"
    "zipblank.dat\n"
    "Quonzel.chm\n"
    "uninstall.exe\n"
    "Uninstall.lst";

void PutFile(const std::string& path, const std::string& text = "data") { ASSERT_TRUE(wt::WriteFileBytes(path, text)); }

ui::Installation MakeRoadInstallation(const std::string& tag)
{
    ui::Installation i = ui::MakeInstallation(tag, kRoadList);
    CreateDirectoryA(ui::In(i, "docs").c_str(), NULL);
    CreateDirectoryA(ui::In(i, "docs\\sub").c_str(), NULL);
    PutFile(ui::In(i, "docs\\sub\\deep.txt"));
    PutFile(ui::In(i, "docs\\readme.txt"));
    PutFile(ui::In(i, "kvxext.dll"), "MZ stand-in");
    PutFile(ui::In(i, "kvxext64.dll"), "MZ stand-in");
    PutFile(ui::In(i, "Quonzel.chm"));
    PutFile(ui::In(i, "readonly.txt"));
    PutFile(ui::In(i, "hidden.txt"));
    SetFileAttributesA(ui::In(i, "readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA(ui::In(i, "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    SetFileAttributesA(ui::In(i, "docs\\sub").c_str(), FILE_ATTRIBUTE_READONLY);
    return i;
}

std::string VolumeName(int n)
{
    char name[8];
    snprintf(name, sizeof name, ".k%02d", n);
    return name;
}

// Owners the archive extensions have before setup; the others do not exist.
void SetPreviousOwners()
{
    wt::WriteString(HKEY_CLASSES_ROOT, ".zip", "", "OtherZip.Archive");
    wt::WriteString(HKEY_CLASSES_ROOT, ".zip", "Content Type", "application/x-zip-compressed");
    wt::WriteString(HKEY_CLASSES_ROOT, ".zip\\ShellNew", "NullFile", "");
    wt::WriteString(HKEY_CLASSES_ROOT, ".cab", "", "CABFolder");
    wt::WriteString(HKEY_CLASSES_ROOT, ".7z", "", "Seven.Archive");
    wt::WriteString(HKEY_CLASSES_ROOT, ".7z", "Content Type", "application/x-7z-compressed");
    wt::WriteString(HKEY_CLASSES_ROOT, ".7z\\ShellNew", "FileName", "C:\\seven.7z");
    wt::WriteString(HKEY_CLASSES_ROOT, ".kvx", "", "OldKvx.File");
    wt::WriteString(HKEY_CLASSES_ROOT, ".kvx", "Content Type", "application/x-kvx");
    wt::WriteString(HKEY_CLASSES_ROOT, ".kvx\\ShellNew", "NullFile", "");
}

void ClearProductState()
{
    for (const char* k : {".zip", ".cab", ".7z", ".kvx", ".rev", "Quonzel", "Quonzel.ZIP", "Quonzel.REV"})
        wt::DeleteTree(HKEY_CLASSES_ROOT, k);
    for (int n = 0; n < 100; ++n) wt::DeleteTree(HKEY_CLASSES_ROOT, VolumeName(n));
    wt::DeleteTree(HKEY_CURRENT_USER, "Software\\Quonzel");
    wt::DeleteTree(HKEY_LOCAL_MACHINE, kUninstallEntry);
    wt::DeleteTree(HKEY_LOCAL_MACHINE, kAppPath);
}

// Every link choice on, so that setup makes all of them.
void ChooseAllLinks()
{
    wt::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\Links", "Desktop", 1);
    wt::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\Links", "StartMenu", 1);
    wt::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\Links", "Programs", 1);
}

class UninstallRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::RemoveStaleScript();
        ClearProductState();
    }
    void TearDown() override
    {
        if (!install.root.empty()) wt::RemoveTree(install.root);
        ClearProductState();
        ui::RemoveStaleScript();
    }
    ui::Installation install;
};

TEST_F(UninstallRoad, SetupThenSilentUninstallRemovesEverythingAndGivesExtensionsBack)
{
    SetPreviousOwners();
    install = MakeRoadInstallation("road");
    ASSERT_FALSE(ui::AnyExists(ui::ProductLinks()));
    const std::string before = ui::RegistrySnapshot();

    ChooseAllLinks();
    ASSERT_EQ(ui::RunSilentSetup(install), 0);
    // Setup really happened: without it this test proves nothing.
    ASSERT_EQ(wt::ReadString(HKEY_CLASSES_ROOT, ".zip", ""), "Quonzel.ZIP");
    ASSERT_EQ(wt::ReadString(HKEY_CLASSES_ROOT, ".lha", ""), "Quonzel");
    ASSERT_TRUE(wt::KeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry));
    ASSERT_TRUE(wt::KeyExists(HKEY_CLASSES_ROOT, "CLSID\\{3F7A2C91-5DB0-4E8A-B1C4-6E2D9A0F5C37}"));
    ASSERT_TRUE(ui::AnyExists(ui::ProductLinks()));
    PutFile(ui::In(install, "quonzel.gid"));
    PutFile(ui::In(install, "quonzel.fts"));
    SetFileAttributesA(ui::In(install, "quonzel.gid").c_str(), FILE_ATTRIBUTE_READONLY);

    ASSERT_TRUE(ui::RunSilentUninstall(install));

    ui::ExpectRemovedBesidesScriptWork(install);
    for (const std::string& link : ui::ProductLinks()) EXPECT_FALSE(wt::FileExists(link)) << link;

    // Extensions back with their previous class, content type and ShellNew.
    EXPECT_EQ(wt::ReadString(HKEY_CLASSES_ROOT, ".zip", ""), "OtherZip.Archive");
    EXPECT_EQ(wt::ReadString(HKEY_CLASSES_ROOT, ".zip", "Content Type"), "application/x-zip-compressed");
    EXPECT_TRUE(wt::ReadValue(HKEY_CLASSES_ROOT, ".zip\\ShellNew", "NullFile").exists);
    EXPECT_FALSE(wt::ReadValue(HKEY_CLASSES_ROOT, ".zip\\ShellNew", "FileName").exists);
    EXPECT_EQ(wt::ReadString(HKEY_CLASSES_ROOT, ".7z\\ShellNew", "FileName"), "C:\\seven.7z");
    EXPECT_FALSE(wt::KeyExists(HKEY_CLASSES_ROOT, ".lha"));
    EXPECT_FALSE(wt::KeyExists(HKEY_CLASSES_ROOT, ".rev"));
    EXPECT_FALSE(wt::KeyExists(HKEY_CLASSES_ROOT, "Quonzel"));
    EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, "Software\\Quonzel"));
    // Volume extensions that did not exist before setup are gone again.
    for (int n = 0; n < 100; ++n) EXPECT_FALSE(wt::KeyExists(HKEY_CLASSES_ROOT, VolumeName(n))) << VolumeName(n);

    const std::string after = ui::RegistrySnapshot();
    EXPECT_EQ(ui::SnapshotDifference(ui::WithoutKnownLeftovers(before), ui::WithoutKnownLeftovers(after)), "");
    // What is knowingly left: the handler-name keys without their values.
    const char* shared[] = {"*\\shellex\\ContextMenuHandlers", "Folder\\shellex\\ContextMenuHandlers",
                            "Folder\\shellex\\DragDropHandlers", "Drive\\shellex\\DragDropHandlers",
                            "Directory\\shellex\\ContextMenuHandlers", "Directory\\shellex\\DragDropHandlers"};
    std::vector<std::string> names = {"Quonzel"};
    if (wt::ArchUnderTest() == "win64" && !wt::Is9xUnderTest()) names.push_back("Quonzel32");
    for (const char* key : shared)
        for (const std::string& name : names) {
            std::string k = std::string(key) + "\\" + name;
            EXPECT_TRUE(wt::KeyExists(HKEY_CLASSES_ROOT, k)) << k;
            EXPECT_FALSE(wt::ReadValue(HKEY_CLASSES_ROOT, k, "").exists) << k;
        }
}

TEST_F(UninstallRoad, SetupTwiceThenUninstallRestoresTheOwnersOfTheFirstSetup)
{
    SetPreviousOwners();
    install = MakeRoadInstallation("twice");
    ASSERT_EQ(ui::RunSilentSetup(install), 0);
    ASSERT_EQ(wt::ReadString(HKEY_CLASSES_ROOT, ".cab", ""), "Quonzel");
    ASSERT_EQ(ui::RunSilentSetup(install), 0);
    ASSERT_EQ(wt::ReadString(HKEY_CLASSES_ROOT, ".zip", ""), "Quonzel.ZIP");

    ASSERT_TRUE(ui::RunSilentUninstall(install));

    EXPECT_EQ(wt::ReadString(HKEY_CLASSES_ROOT, ".zip", ""), "OtherZip.Archive");
    EXPECT_EQ(wt::ReadString(HKEY_CLASSES_ROOT, ".zip", "Content Type"), "application/x-zip-compressed");
    EXPECT_EQ(wt::ReadString(HKEY_CLASSES_ROOT, ".cab", ""), "CABFolder");
    EXPECT_EQ(wt::ReadString(HKEY_CLASSES_ROOT, ".7z", ""), "Seven.Archive");
    EXPECT_EQ(wt::ReadString(HKEY_CLASSES_ROOT, ".kvx", ""), "OldKvx.File");
    EXPECT_FALSE(wt::KeyExists(HKEY_CLASSES_ROOT, ".ace"));
    EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, "Software\\Quonzel"));
    ui::ExpectRemovedBesidesScriptWork(install);
}

TEST_F(UninstallRoad, WithoutSetupOnlyTheListedFilesGoAndNoMessageAppears)
{
    SetPreviousOwners();
    install = MakeRoadInstallation("nosetup");
    const std::string before = ui::RegistrySnapshot();

    wt::Process p = ui::StartProgram(install, " /s");
    ASSERT_TRUE(p.handle);
    HWND box = ui::WaitForUninstallBox(p.pid, 3000);
    EXPECT_EQ(box, (HWND)NULL) << wt::BoxText(box);
    if (box) wt::PressButton(box, IDOK);
    ASSERT_EQ(wt::WaitProcess(p), 0);
    ASSERT_TRUE(ui::WaitScriptDone(install));

    EXPECT_EQ(ui::SnapshotDifference(before, ui::RegistrySnapshot()), "");
    ui::ExpectRemovedBesidesScriptWork(install);
}

TEST_F(UninstallRoad, NoToTheQuestionAndMissingListChangeNothing)
{
    install = MakeRoadInstallation("early");
    ChooseAllLinks();
    ASSERT_EQ(ui::RunSilentSetup(install), 0);
    ASSERT_TRUE(ui::AnyExists(ui::ProductLinks()));
    const std::string before = ui::RegistrySnapshot();
    const std::vector<std::string> links = ui::ProductLinks();
    std::vector<bool> linkThere;
    for (const std::string& l : links) linkThere.push_back(wt::FileExists(l));
    const std::string list = wt::ReadFileBytes(ui::In(install, "Uninstall.lst"));

    auto unchanged = [&](const char* when) {
        EXPECT_EQ(ui::SnapshotDifference(before, ui::RegistrySnapshot()), "") << when;
        for (size_t i = 0; i < links.size(); ++i) EXPECT_EQ(wt::FileExists(links[i]), linkThere[i]) << links[i];
        for (const char* f : {"uninstall.exe", "Quonzel.exe", "kvxext.dll", "docs\\sub\\deep.txt", "readonly.txt"})
            EXPECT_TRUE(wt::FileExists(ui::In(install, f))) << when << ": " << f;
        EXPECT_FALSE(wt::FileExists(ui::ScriptPath())) << when;
    };

    // The question, answered No.
    wt::Process p = ui::StartProgram(install, "");
    ASSERT_TRUE(p.handle);
    HWND box = ui::WaitForUninstallBox(p.pid);
    ASSERT_TRUE(box);
    EXPECT_EQ(wt::BoxText(box), "Continue with uninstall Quonzel");
    EXPECT_TRUE(GetDlgItem(box, IDYES) && GetDlgItem(box, IDNO));
    EXPECT_FALSE(ui::BoxShowsErrorIcon(box)) << "the question has its own icon";
    wt::PressButton(box, IDNO);
    EXPECT_EQ(wt::WaitProcess(p), 0);
    unchanged("after No");
    EXPECT_EQ(wt::ReadFileBytes(ui::In(install, "Uninstall.lst")), list);

    // No list: the error, then nothing more.
    ASSERT_TRUE(DeleteFileA(ui::In(install, "Uninstall.lst").c_str()));
    p = ui::StartProgram(install, " /s");
    ASSERT_TRUE(p.handle);
    box = ui::WaitForUninstallBox(p.pid);
    ASSERT_TRUE(box);
    EXPECT_EQ(wt::BoxText(box), "Cannot open list file Uninstall.lst");
    EXPECT_TRUE(ui::BoxShowsErrorIcon(box));
    EXPECT_TRUE(GetDlgItem(box, IDOK) && !GetDlgItem(box, IDNO));
    wt::PressButton(box, IDOK);
    EXPECT_EQ(wt::WaitProcess(p), 0);
    unchanged("without list");

    // With the list back the uninstall runs, which also cleans up.
    ASSERT_TRUE(wt::WriteFileBytes(ui::In(install, "Uninstall.lst"), list));
    ASSERT_TRUE(ui::RunSilentUninstall(install));
    ui::ExpectRemovedBesidesScriptWork(install);
    EXPECT_FALSE(ui::AnyExists(ui::ProductLinks()));
}

}  // namespace
