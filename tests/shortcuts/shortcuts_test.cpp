// Links and program groups, read back from disk through the shell's own
// link object. Link targets are files beside the running program: here,
// beside this test executable.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <string.h>

#include "integration/integration.h"
#include "integration/private.h"
#include "lang/messages.h"
#include "res/resource.h"
#include "tests/support/wintest.h"

namespace {

// Must agree with the IDS_LINK_DESCRIPTION message, which MessagesNameTheLinksInEnglish checks,
// since ExpectLink compares the description of created links with it.
const char kDescription[] = "Process KVX, ZIP and other archive formats";

struct Layout {
    // Where set, the program group is expected for all users as well as for the current one.
    bool nt;
    // Where set, the desktop and Start menu links belong in the all-users folders instead of the
    // user's own.
    bool nt6;
};

// What the variant's Windows version is, from its name alone.
Layout LayoutUnderTest()
{
    std::string v = wintest::WinVersionUnderTest();
    if (v == "win98" || v == "winme" || v == "win95") return {false, false};
    if (v == "nt40" || v == "win2k" || v == "winxp") return {true, false};
    // Any name not listed above counts as the newest layout, so a new variant older than NT 6 has
    // to be added to the lists.
    return {true, true};
}

// Gives an empty string when the shell cannot supply the folder, which
// FoldersTheShellCannotGiveAreSkipped relies on.
std::string ShellFolder(int csidl)
{
    char path[MAX_PATH];
    path[0] = 0;
    if (FAILED(SHGetFolderPathA(NULL, csidl, NULL, 0, path))) return "";
    return path;
}

std::string Sibling(const char* name)
{
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, sizeof self);
    std::string s = self;
    // Adding 1 keeps the backslash: "C:\t\a.exe" gives "C:\t\" plus the name.
    return s.substr(0, s.rfind('\\') + 1) + name;
}

struct LinkInfo {
    // Tells a file that could not be loaded as a link from a link whose texts are empty.
    bool loaded = false;
    std::string target;
    std::string description;
};

// Loads the file through the link object's IPersistFile interface and then asks the same object
// for its fields. COM must already be initialized on this thread, which SetUpTestSuite does. Each
// interface obtained is released once, also when loading fails.
LinkInfo ReadLink(const std::string& path)
{
    LinkInfo info;
    IShellLinkA* link = NULL;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link)))
        return info;
    IPersistFile* file = NULL;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file))) {
        WCHAR wide[MAX_PATH];
        // IPersistFile takes wide paths only. The length -1 makes the conversion include the
        // terminator.
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
        if (SUCCEEDED(file->Load(wide, STGM_READ))) {
            char buf[1024];
            buf[0] = 0;
            // SLGP_RAWPATH returns the path as stored in the link, with any environment variables
            // left unexpanded.
            link->GetPath(buf, MAX_PATH, NULL, SLGP_RAWPATH);
            info.target = buf;
            // Cleared again so that a failing GetDescription yields an empty text and not the
            // target read just before.
            buf[0] = 0;
            link->GetDescription(buf, sizeof buf);
            info.description = buf;
            info.loaded = true;
        }
        file->Release();
    }
    link->Release();
    return info;
}

void ExpectLink(const std::string& path, const std::string& target)
{
    SCOPED_TRACE(path);
    // Checked apart from loading, so that a failure says whether the link is missing or
    // unreadable.
    ASSERT_TRUE(wintest::FileExists(path));
    LinkInfo info = ReadLink(path);
    ASSERT_TRUE(info.loaded);
    EXPECT_EQ(info.target, target);
    EXPECT_EQ(info.description, kDescription);
}

struct GroupRow {
    const char* linkName;
    const char* target;
};
// The link names are the texts of the help and manual messages; the targets are expected beside
// this executable. Tests also use the rows to plant stale files under the same names.
const GroupRow kGroupRows[] = {
    {"Quonzel", "Quonzel.exe"},
    {"Quonzel help", "Quonzel.chm"},
    {"Console KVX manual", "Kvx.txt"},
};

void ExpectGroup(const std::string& group)
{
    SCOPED_TRACE(group);
    for (const GroupRow& row : kGroupRows) ExpectLink(group + "\\" + row.linkName + ".lnk", Sibling(row.target));
}

// Builds options with the three link choices as given and the rest zero, apart from two unrelated
// flags that are set on purpose.
SetupOptions Options(bool desktop, bool startMenu, bool group)
{
    SetupOptions o;
    memset(&o, 0, sizeof o);
    o.Flag[kFlagDesktopLink] = desktop;
    o.Flag[kFlagStartMenuLink] = startMenu;
    o.Flag[kFlagProgramGroup] = group;
    // The other choices do not concern the links.
    o.Flag[kFlagShellIntegration] = 1;
    o.Flag[0] = 1;
    return o;
}

class Shortcuts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(NULL)));
        ProgramInstance = ResourceModule = GetModuleHandleA(NULL);
        // The template prefix links the user's desktop to the host's home
        // folder, which every other run shares: give this run its own.
        char profile[MAX_PATH];
        DWORD n = GetEnvironmentVariableA("USERPROFILE", profile, sizeof profile);
        // A result of 0 means the variable is missing, and one not below the buffer size means the
        // value did not fit. Going on would build the desktop path from garbage.
        ASSERT_TRUE(n > 0 && n < sizeof profile);
        std::string desktop = std::string(profile) + "\\Desktop of this run";
        // The result is not checked, as the folder may exist already; the comparison below settles
        // whether the shell uses it.
        CreateDirectoryA(desktop.c_str(), NULL);
        wintest::WriteString(HKEY_CURRENT_USER,
                             "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", "Desktop",
                             desktop);
        // Without this check the tests could create and delete links on the desktop shared with
        // other runs.
        ASSERT_EQ(ShellFolder(CSIDL_DESKTOPDIRECTORY), desktop);
    }
    void SetUp() override
    {
        layout_ = LayoutUnderTest();
        userDesktop_ = ShellFolder(CSIDL_DESKTOPDIRECTORY) + "\\Quonzel.lnk";
        commonDesktop_ = ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Quonzel.lnk";
        userStart_ = ShellFolder(CSIDL_STARTMENU) + "\\Quonzel.lnk";
        commonStart_ = ShellFolder(CSIDL_COMMON_STARTMENU) + "\\Quonzel.lnk";
        userGroup_ = ShellFolder(CSIDL_PROGRAMS) + "\\Quonzel";
        commonGroup_ = ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\Quonzel";
        // "\Quonzel.lnk" has 12 characters, so a path of just that length means the shell gave no
        // folder and the link would fall outside the intended place.
        for (const std::string* p : {&userDesktop_, &commonDesktop_, &userStart_, &commonStart_})
            ASSERT_GT(p->size(), std::string("\\Quonzel.lnk").size());
        // If both groups were one folder, the checks that tell per-user from all-users results
        // would mean nothing.
        ASSERT_NE(userGroup_, commonGroup_);
        // desktop_ and start_ are where this Windows version should get its links; the "other"
        // pair is where none may appear. On winxp desktop_ is the user's, on NT 6 the common one.
        desktop_ = layout_.nt6 ? commonDesktop_ : userDesktop_;
        otherDesktop_ = layout_.nt6 ? userDesktop_ : commonDesktop_;
        start_ = layout_.nt6 ? commonStart_ : userStart_;
        otherStart_ = layout_.nt6 ? userStart_ : commonStart_;
        RemoveAll();
    }
    void TearDown() override { RemoveAll(); }
    // Clears both the per-user and the all-users places, whichever the version uses, so that a
    // link made in the wrong one does not leak into the next test. Files that are not there are
    // passed over.
    void RemoveAll()
    {
        for (const std::string* p : {&userDesktop_, &commonDesktop_, &userStart_, &commonStart_})
            DeleteFileA(p->c_str());
        wintest::RemoveTree(userGroup_);
        wintest::RemoveTree(commonGroup_);
    }
    Layout layout_;
    std::string userDesktop_, commonDesktop_, userStart_, commonStart_, userGroup_, commonGroup_;
    std::string desktop_, otherDesktop_, start_, otherStart_;
};

TEST_F(Shortcuts, MessagesNameTheLinksInEnglish)
{
    // The link file names in this suite are spelled out in English, so these messages have to load
    // with just these texts.
    EXPECT_STREQ(LoadMessage(IDS_HELP_LINK), "Quonzel help");
    EXPECT_STREQ(LoadMessage(IDS_MANUAL_LINK), "Console KVX manual");
    EXPECT_STREQ(LoadMessage(IDS_LINK_DESCRIPTION), kDescription);
}

TEST_F(Shortcuts, DesktopAndStartMenuLinksGoToTheFoldersOfTheSystemVersion)
{
    SetupOptions o = Options(true, true, false);
    // NULL is passed where the group path would be returned: a caller that does not need it may
    // leave it out.
    ApplyShortcuts(&o, NULL);
    ExpectLink(desktop_, Sibling("Quonzel.exe"));
    ExpectLink(start_, Sibling("Quonzel.exe"));
    EXPECT_FALSE(wintest::FileExists(otherDesktop_));
    EXPECT_FALSE(wintest::FileExists(otherStart_));
    EXPECT_FALSE(wintest::FileExists(userGroup_));
    EXPECT_FALSE(wintest::FileExists(commonGroup_));
}

TEST_F(Shortcuts, ProgramGroupIsMadePerUserAndOnNtForAllUsers)
{
    // A recognizable earlier value shows whether the call really wrote the buffer.
    char out[1024] = "C:\\before";
    SetupOptions o = Options(false, false, true);
    ApplyShortcuts(&o, out);
    ExpectGroup(userGroup_);
    if (layout_.nt) {
        ExpectGroup(commonGroup_);
        // Both groups are made on NT, but the output names the all-users one; without NT it names
        // the per-user one.
        EXPECT_STREQ(out, commonGroup_.c_str());
    } else {
        EXPECT_FALSE(wintest::FileExists(commonGroup_));
        EXPECT_STREQ(out, userGroup_.c_str());
    }
    for (const std::string* p : {&userDesktop_, &commonDesktop_, &userStart_, &commonStart_})
        EXPECT_FALSE(wintest::FileExists(*p)) << *p;
}

TEST_F(Shortcuts, SetupAgainKeepsTheDesktopLinkAndRewritesTheOthers)
{
    // Neither text is a valid link file. Equal bytes afterwards prove that the desktop file was
    // not rewritten, and a successful ExpectLink proves that a stale one was.
    const std::string own = "the user's own link, not to be touched";
    const std::string stale = "a stale link";
    ASSERT_TRUE(wintest::WriteFileBytes(desktop_, own));
    ASSERT_TRUE(wintest::WriteFileBytes(start_, stale));
    std::vector<std::string> groups = {userGroup_};
    if (layout_.nt) groups.push_back(commonGroup_);
    for (const std::string& g : groups) {
        // The group folders exist beforehand, so setup has to carry on when there is no folder
        // left to create.
        ASSERT_TRUE(CreateDirectoryA(g.c_str(), NULL));
        for (const GroupRow& row : kGroupRows)
            ASSERT_TRUE(wintest::WriteFileBytes(g + "\\" + row.linkName + ".lnk", stale));
    }

    SetupOptions o = Options(true, true, true);
    ApplyShortcuts(&o, NULL);

    EXPECT_EQ(wintest::ReadFileBytes(desktop_), own);
    ExpectLink(start_, Sibling("Quonzel.exe"));
    for (const std::string& g : groups) ExpectGroup(g);
}

TEST_F(Shortcuts, SetupAgainWithoutTheDesktopLinkDeletesIt)
{
    SetupOptions all = Options(true, true, true);
    ApplyShortcuts(&all, NULL);
    // Guards the later check for absence, which would also pass if the link had never been made.
    ASSERT_TRUE(wintest::FileExists(desktop_));
    SetupOptions noDesktop = Options(false, true, true);
    ApplyShortcuts(&noDesktop, NULL);
    EXPECT_FALSE(wintest::FileExists(desktop_));
    ExpectLink(start_, Sibling("Quonzel.exe"));
    ExpectGroup(userGroup_);
}

TEST_F(Shortcuts, GroupNotChosenLeavesTheOutputAsItWas)
{
    SetupOptions all = Options(true, true, true);
    ApplyShortcuts(&all, NULL);
    ASSERT_TRUE(wintest::FileExists(userGroup_));

    char out[1024] = "C:\\before";
    // Leaving the group out does two things: it removes the groups of the earlier setup and does
    // not write to the output buffer.
    SetupOptions noGroup = Options(true, true, false);
    ApplyShortcuts(&noGroup, out);
    EXPECT_STREQ(out, "C:\\before");
    EXPECT_FALSE(wintest::FileExists(userGroup_));
    EXPECT_FALSE(wintest::FileExists(commonGroup_));
    ExpectLink(start_, Sibling("Quonzel.exe"));
}

// The groups are the users' own folders: what a user put there stays, and
// so does the group that holds it; the product's links go.
TEST_F(Shortcuts, EveryFlagOffRemovesTheLinksAndLeavesGroupsWithTheUsersFiles)
{
    char out[1024] = "";
    SetupOptions all = Options(true, true, true);
    ApplyShortcuts(&all, out);
    std::vector<std::string> groups = {userGroup_};
    if (layout_.nt) groups.push_back(commonGroup_);
    for (const std::string& g : groups) {
        ASSERT_TRUE(wintest::WriteFileBytes(g + "\\notes.txt", "the user's notes"));
        ASSERT_TRUE(CreateDirectoryA((g + "\\more").c_str(), NULL));
        ASSERT_TRUE(wintest::WriteFileBytes(g + "\\more\\list.txt", "more notes"));
    }
    // A link in the folder that this system version does not use is not the product's.
    ASSERT_TRUE(wintest::WriteFileBytes(otherDesktop_, "someone else's"));

    SetupOptions none;
    memset(&none, 0, sizeof none);
    ApplyShortcuts(&none, NULL);

    EXPECT_FALSE(wintest::FileExists(desktop_));
    EXPECT_FALSE(wintest::FileExists(start_));
    for (const std::string& g : groups) {
        SCOPED_TRACE(g);
        for (const GroupRow& row : kGroupRows)
            EXPECT_FALSE(wintest::FileExists(g + "\\" + row.linkName + ".lnk")) << row.linkName;
        EXPECT_EQ(wintest::ReadFileBytes(g + "\\notes.txt"), "the user's notes");
        EXPECT_EQ(wintest::ReadFileBytes(g + "\\more\\list.txt"), "more notes");
    }
    EXPECT_EQ(wintest::ReadFileBytes(otherDesktop_), "someone else's");
    DeleteFileA(otherDesktop_.c_str());

    // The user's files gone, a second run takes the groups, then does nothing.
    for (const std::string& g : groups) {
        DeleteFileA((g + "\\notes.txt").c_str());
        DeleteFileA((g + "\\more\\list.txt").c_str());
        RemoveDirectoryA((g + "\\more").c_str());
    }
    ApplyShortcuts(&none, NULL);
    EXPECT_FALSE(wintest::FileExists(userGroup_));
    EXPECT_FALSE(wintest::FileExists(commonGroup_));
    ApplyShortcuts(&none, NULL);
    EXPECT_FALSE(wintest::FileExists(userGroup_));
}

// Another user uninstalls: that user's shell gives other per-user folders,
// yet the links setup made in the installing user's ones go with the
// record, where they still lead to the program. A link the user pointed
// elsewhere meanwhile and a file the user put into the group stay.
TEST_F(Shortcuts, RecordedLinksOfAnotherUserGoWhereTheyStillLeadToTheProgram)
{
    SetupOptions all = Options(true, true, true);
    ApplyShortcuts(&all, NULL);
    ExpectGroup(userGroup_);
    const std::string repointed = userGroup_ + "\\Quonzel help.lnk";
    // Saves over the product's help link, which keeps its name but now leads to another program.
    // Removal therefore has to judge by target and not by file name.
    ASSERT_TRUE(CreateShellLink("C:\\windows\\notepad.exe", repointed.c_str(), kDescription));

    const std::string keys[] = {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                                "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"};
    // Holds the values by key, then by name, six in all. The restoring loop walks the same order
    // with one running index, so both loops must change together.
    std::vector<wintest::RegValue> saved;
    const std::string other = wintest::MakeTempDir("other-user");
    for (const std::string& key : keys) {
        for (const char* name : {"Programs", "Desktop", "Start Menu"}) {
            saved.push_back(wintest::ReadValue(HKEY_CURRENT_USER, key, name));
            wintest::WriteString(HKEY_CURRENT_USER, key, name, other);
        }
    }
    // Confirms that the shell already answers with the new folder; otherwise the removal below
    // would still find the installing user's places by itself.
    ASSERT_EQ(ShellFolder(CSIDL_PROGRAMS), other);
    SetupOptions none;
    memset(&none, 0, sizeof none);
    ApplyShortcuts(&none, NULL);
    // The call before this one works with the folders the shell now gives, so links in the first
    // user's folders are left to the record. On NT 6 the desktop and Start menu links lie in
    // common folders, which the switch did not move.
    RemoveRecordedLinks();
    size_t i = 0;
    for (const std::string& key : keys) {
        for (const char* name : {"Programs", "Desktop", "Start Menu"}) {
            const wintest::RegValue& v = saved[i++];
            HKEY k;
            ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE, &k), 0);
            // Type and raw bytes are put back as read, so an expandable value stays expandable. A
            // value that did not exist before is deleted instead of being left empty.
            if (v.exists)
                RegSetValueExA(k, name, 0, v.type, (const BYTE*)v.data.data(), (DWORD)v.data.size());
            else
                RegDeleteValueA(k, name);
            RegCloseKey(k);
        }
    }
    wintest::RemoveTree(other);

    // userGroup_ and the other paths were worked out in SetUp, before the switch, so they still
    // name the installing user's folders.
    EXPECT_FALSE(wintest::FileExists(userGroup_ + "\\Quonzel.lnk"));
    EXPECT_FALSE(wintest::FileExists(userGroup_ + "\\Console KVX manual.lnk"));
    EXPECT_FALSE(wintest::FileExists(desktop_));
    EXPECT_FALSE(wintest::FileExists(start_));
    EXPECT_EQ(ReadLink(repointed).target, "C:\\windows\\notepad.exe");
    // The record goes as a whole, even though one of the links it covered was kept.
    EXPECT_FALSE(wintest::KeyExists(HKEY_LOCAL_MACHINE, "Software\\Quonzel\\Links"));
    EXPECT_TRUE(wintest::FileExists(userGroup_)) << "a group still holding a link of the user's stays";
}

TEST_F(Shortcuts, AllUsersGroupThatCannotBeMadeLeavesThePerUserPathInTheOutput)
{
    // A file where the all-users group folder would go.
    ASSERT_TRUE(wintest::WriteFileBytes(commonGroup_, "a file, not a folder"));
    char out[1024] = "C:\\before";
    SetupOptions o = Options(false, false, true);
    ApplyShortcuts(&o, out);
    // The output keeps the path of the group that was really made, not the path of the failed one.
    EXPECT_STREQ(out, userGroup_.c_str());
    ExpectGroup(userGroup_);
    EXPECT_EQ(wintest::ReadFileBytes(commonGroup_), "a file, not a folder");
}

const char kUserFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Points the shell's folders into a place that does not exist, and back.
class UnobtainableFolders {
public:
    UnobtainableFolders()
    {
        for (const Entry& e : kEntries) {
            saved_.push_back(wintest::ReadString(e.root, kUserFolders, e.name));
            wintest::WriteString(e.root, kUserFolders, e.name, "C:\\no such folder\\anywhere");
        }
    }
    ~UnobtainableFolders()
    {
        for (size_t i = 0; i < saved_.size(); ++i) {
            HKEY k;
            if (RegOpenKeyExA(kEntries[i].root, kUserFolders, 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) continue;
            // Written as REG_EXPAND_SZ so that variables in the saved text are expanded again. The
            // size counts the terminator: a text of 7 characters is stored as 8 bytes.
            RegSetValueExA(k, kEntries[i].name, 0, REG_EXPAND_SZ, (const BYTE*)saved_[i].c_str(),
                           (DWORD)saved_[i].size() + 1);
            RegCloseKey(k);
        }
    }

private:
    struct Entry {
        HKEY root;
        const char* name;
    };
    static const Entry kEntries[6];
    std::vector<std::string> saved_;
};
// Per-user folders live under HKEY_CURRENT_USER and the common ones under HKEY_LOCAL_MACHINE. The
// entries match the six folder ids tried in the test below.
const UnobtainableFolders::Entry UnobtainableFolders::kEntries[6] = {
        {HKEY_CURRENT_USER, "Desktop"},           {HKEY_CURRENT_USER, "Start Menu"},
        {HKEY_CURRENT_USER, "Programs"},          {HKEY_LOCAL_MACHINE, "Common Desktop"},
        {HKEY_LOCAL_MACHINE, "Common Start Menu"}, {HKEY_LOCAL_MACHINE, "Common Programs"},
};

TEST_F(Shortcuts, FoldersTheShellCannotGiveAreSkipped)
{
    // Without the skip the link and group paths would be relative to the
    // current directory: nothing may be made or removed there.
    std::string dir = wintest::MakeTempDir("shx-cwd");
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    // The current directory becomes an empty folder of the test's own, so anything made there by a
    // relative path shows up.
    ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str()));
    {
        UnobtainableFolders gone;
        // The starting text tells an empty string written by the call from a buffer it did not
        // touch.
        char probe[1024] = "unchanged";
        GetSpecialFolderPath(CSIDL_PROGRAMS, probe);
        EXPECT_STREQ(probe, "");
        // Makes sure that all six folders are really unobtainable, or the checks below would not
        // exercise the skip.
        for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_STARTMENU, CSIDL_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY,
                          CSIDL_COMMON_STARTMENU, CSIDL_COMMON_PROGRAMS})
            ASSERT_EQ(ShellFolder(csidl), "") << csidl;

        char out[1024] = "C:\\before";
        SetupOptions all = Options(true, true, true);
        ApplyShortcuts(&all, out);
        EXPECT_STREQ(out, "C:\\before");
        EXPECT_FALSE(wintest::FileExists(dir + "\\Quonzel.lnk"));
        EXPECT_FALSE(wintest::FileExists(dir + "\\Quonzel"));

        // Decoys with the product's link and group names: the removal run must not take them for
        // its own.
        ASSERT_TRUE(wintest::WriteFileBytes(dir + "\\Quonzel.lnk", "not the product's"));
        ASSERT_TRUE(CreateDirectoryA((dir + "\\Quonzel").c_str(), NULL));
        SetupOptions none;
        memset(&none, 0, sizeof none);
        ApplyShortcuts(&none, NULL);
        EXPECT_EQ(wintest::ReadFileBytes(dir + "\\Quonzel.lnk"), "not the product's");
        EXPECT_TRUE(wintest::FileExists(dir + "\\Quonzel"));
    }
    // Windows does not remove a folder that is a process's current directory, so the old one is
    // set again before the tree is deleted.
    SetCurrentDirectoryA(previous);
    wintest::RemoveTree(dir);
    // The folders are back for the other tests.
    EXPECT_NE(ShellFolder(CSIDL_PROGRAMS), "");
}

TEST_F(Shortcuts, CreateShellLinkSavesOnlyWhereALinkCanBeSaved)
{
    std::string dir = wintest::MakeTempDir("shx-link");
    std::string good = dir + "\\Good.lnk";
    // The test does not create the target, so saving a link must not depend on the target being
    // there.
    EXPECT_TRUE(CreateShellLink("C:\\Somewhere\\Tool.exe", good.c_str(), kDescription));
    LinkInfo info = ReadLink(good);
    EXPECT_TRUE(info.loaded);
    EXPECT_EQ(info.target, "C:\\Somewhere\\Tool.exe");
    EXPECT_EQ(info.description, kDescription);

    std::string missingFolder = dir + "\\no such folder\\Bad.lnk";
    // A missing folder makes the call fail; it is not created on the way.
    EXPECT_FALSE(CreateShellLink("C:\\Somewhere\\Tool.exe", missingFolder.c_str(), kDescription));
    EXPECT_FALSE(wintest::FileExists(missingFolder));

    // Longer than the 260 characters the link path is converted into.
    std::string tooLong = dir + "\\" + std::string(300 - dir.size(), 'n') + ".lnk";
    EXPECT_FALSE(CreateShellLink("C:\\Somewhere\\Tool.exe", tooLong.c_str(), kDescription));
    // 259 characters plus a terminator fill the 260. This is the name a shortened path would have
    // had, so no file may appear under it.
    std::string cut = tooLong.substr(0, 259);
    EXPECT_FALSE(wintest::FileExists(cut));
    wintest::RemoveTree(dir);
}

TEST_F(Shortcuts, GetSpecialFolderPathGivesTheShellsFolders)
{
    for (int csidl : {CSIDL_PROGRAMS, CSIDL_STARTMENU, CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_STARTMENU,
                      CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY}) {
        // Starts empty, so for a folder the shell does supply the comparison passes only if the
        // call filled the buffer.
        char path[1024] = "";
        GetSpecialFolderPath(csidl, path);
        EXPECT_STREQ(path, ShellFolder(csidl).c_str()) << csidl;
    }
}

}  // namespace
