// Setup with the S switch, on the command line or from the installer's
// sfxcmd, against an interactive setup that opens the program group.
#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/support/setupdriver.h"

namespace {

const char kAppPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quonzel.exe";

class SilentSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setupdriver::DeleteProductKey();
        wintest::DeleteTree(HKEY_LOCAL_MACHINE, kAppPath);
        wintest::DeleteTree(HKEY_CLASSES_ROOT, ".jar");
        wintest::DeleteTree(HKEY_CLASSES_ROOT, ".iso");
        install = setupdriver::MakeInstall("silent");
        viewers = wintest::MakeTempDir("silent-viewers");
        folderViewer = setupdriver::MakeFolderViewer(viewers);
    }
    void TearDown() override
    {
        if (proc.handle) wintest::WaitProcess(proc, 100);
        wintest::RemoveTree(install.folder);
        wintest::RemoveTree(viewers);
    }
    installation::Installation install;
    std::string viewers, folderViewer;
    wintest::Process proc;
};

struct SilentWay {
    const char* name;
    const char* switches;
    const char* sfxcmd;  // NULL: not set
};
const SilentWay kSilentWays[] = {
    {"SlashS", "/setup /S", nullptr},
    {"HyphenLowerS", "-setup -s", nullptr},
    {"SfxcmdHyphenS", "/setup", "-s "},
    {"SfxcmdAmongOthers", "/setup", "/D=C:\\x /S"},
};

class SilentWayTest : public SilentSetupTest, public ::testing::WithParamInterface<SilentWay> {};

TEST_P(SilentWayTest, ShowsNoWindowAppliesTheChoicesAndOpensNothing)
{
    // Stored choices win over the defaults; a stored 7 counts as on and is rewritten as 1.
    wintest::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\.cab", "Set", 7);
    wintest::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\.zip", "Set", 0);
    wintest::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\Links", "StartMenu", 1);
    std::vector<std::string> env;
    env.push_back(std::string("sfxcmd=") + (GetParam().sfxcmd ? GetParam().sfxcmd : ""));
    proc = setupdriver::StartSetup(install, GetParam().switches, "", env);
    ASSERT_TRUE(proc.handle);
    // Nothing waits for the user, and nothing is ever on screen: the run
    // ends by itself without showing a window, not even for a moment.
    setupdriver::ShownWindows shown = setupdriver::WatchShownWindows(proc, 30000, false);
    EXPECT_TRUE(shown.ended) << "the silent setup did not end by itself";
    EXPECT_EQ(shown.exitCode, 0);
    for (const std::string& w : shown.seen) ADD_FAILURE() << "on screen: " << w;

    const DWORD types[14] = {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(setupdriver::ProductDwordIs(setupdriver::kTypeKeys[i], "Set", types[i]));
    const DWORD choices[6] = {0, 1, 1, 1, 0, 1};
    for (int j = 0; j < 6; ++j)
        EXPECT_TRUE(setupdriver::ProductDwordIs(setupdriver::kChoiceValues[j].key, setupdriver::kChoiceValues[j].name,
                                                choices[j]));
    EXPECT_FALSE(wintest::KeyExists(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\MenuItems"));
    EXPECT_TRUE(wintest::KeyExists(HKEY_LOCAL_MACHINE, kAppPath));
    EXPECT_EQ(wintest::ReadString(HKEY_CLASSES_ROOT, ".cab", ""), "Quonzel");
    // The program group was made but not opened.
    EXPECT_TRUE(wintest::WaitNoProcessOf(folderViewer));
    EXPECT_TRUE(setupdriver::LogLines(folderViewer).empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, SilentWayTest, ::testing::ValuesIn(kSilentWays),
                         [](const ::testing::TestParamInfo<SilentWay>& i) { return std::string(i.param.name); });

// The watch of the test above sees a dialog that is shown: a setup without
// the S switch, watched the same way.
TEST_F(SilentSetupTest, TheWindowWatchSeesTheInteractiveSetupDialog)
{
    proc = setupdriver::StartSetup(install, "/setup", "", {"sfxcmd="});
    ASSERT_TRUE(proc.handle);
    setupdriver::ShownWindows shown = setupdriver::WatchShownWindows(proc, 15000, true);
    ASSERT_FALSE(shown.ended);
    ASSERT_EQ(shown.seen.size(), 1u);
    EXPECT_EQ(shown.seen[0], "#32770 'Quonzel Setup'");
    HWND setup = setupdriver::WaitForSetupDialog(proc.pid);
    ASSERT_TRUE(setup);
    setupdriver::PressEscape(setup);
    EXPECT_EQ(wintest::WaitProcess(proc, 15000), 0);
}

TEST_F(SilentSetupTest, SfxcmdWithAWordAfterTheSIsNotSilent)
{
    proc = setupdriver::StartSetup(install, "/setup", "", {"sfxcmd=-silent"});
    HWND setup = setupdriver::WaitForSetupDialog(proc.pid);
    ASSERT_TRUE(setup) << "the setup dialog did not wait for the user";
    setupdriver::PressEscape(setup);
    EXPECT_EQ(wintest::WaitProcess(proc, 15000), 0);
}

TEST_F(SilentSetupTest, InteractiveSetupOpensTheProgramGroupAfterTheCompletionDialog)
{
    proc = setupdriver::StartSetup(install, "/setup", "", {"sfxcmd="});
    HWND setup = setupdriver::WaitForSetupDialog(proc.pid);
    ASSERT_TRUE(setup);
    ASSERT_TRUE(setupdriver::IsChecked(setup, IDC_PROGRAM_GROUP));
    setupdriver::PostClick(setup, IDOK);
    HWND done = setupdriver::WaitForDoneDialog(proc.pid);
    ASSERT_TRUE(done);
    EXPECT_TRUE(wintest::WaitNoProcessOf(folderViewer));
    EXPECT_TRUE(setupdriver::LogLines(folderViewer).empty()) << "opened before the completion dialog ended";
    setupdriver::PostClick(done, IDOK);
    EXPECT_TRUE(wintest::WaitUntil([&] { return !setupdriver::LogLines(folderViewer).empty(); }, 15000));
    EXPECT_EQ(wintest::WaitProcess(proc, 15000), 0);
    std::vector<std::string> lines = setupdriver::LogLines(folderViewer);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\\Quonzel\""), std::string::npos) << lines[0];
}

TEST_F(SilentSetupTest, InteractiveSetupCancelledOpensNothing)
{
    proc = setupdriver::StartSetup(install, "/setup", "", {"sfxcmd="});
    HWND setup = setupdriver::WaitForSetupDialog(proc.pid);
    ASSERT_TRUE(setup);
    ASSERT_TRUE(setupdriver::IsChecked(setup, IDC_PROGRAM_GROUP));
    setupdriver::PressEscape(setup);
    EXPECT_EQ(wintest::WaitProcess(proc, 15000), 0);
    // A folder opened would have started the viewer before the program ended.
    EXPECT_TRUE(wintest::WaitNoProcessOf(folderViewer));
    EXPECT_TRUE(setupdriver::LogLines(folderViewer).empty());
}

// The system's text for error, as the program should name the cause.
std::string SystemText(DWORD error)
{
    char text[512] = "";
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error, 0, text,
                             sizeof text, NULL);
    std::string s(text, n);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

struct NoDialogCase {
    const char* name;
    const char* languageFile;  // beside the program; NULL: none
    const char* caption;
    const char* before;        // the message around the system's text, cp1252
    const char* after;
};
const NoDialogCase kNoDialogCases[] = {
    {"English", nullptr, "Quonzel archiver", "Cannot show the setup dialog: ", "\nNothing was changed."},
    {"GermanFile", "translations/de/uninstall.lng", "Quonzel Archivprogramm",
     "Der Einrichtungsdialog kann nicht angezeigt werden: ", "\nEs wurde nichts ge\xE4ndert."},
};

void PrintTo(const NoDialogCase& c, std::ostream* os) { *os << c.name; }

class NoDialogTest : public SilentSetupTest, public ::testing::WithParamInterface<NoDialogCase> {};

// A language module without the setup dialog's template: nothing was chosen
// or applied, and the user is told why, in the language of the run; the run
// ends as after Cancel, with no completion dialog that would report success.
TEST_P(NoDialogTest, TellsTheUserWhyAndChangesNothing)
{
    ASSERT_TRUE(
        wintest::CopyFileTo(wintest::BuildPath("tests/fixtures/nosetup/kvxlng.dll"), install.folder + "\\kvxlng.dll"));
    if (GetParam().languageFile)
        ASSERT_TRUE(wintest::CopyFileTo(wintest::SourcePath(GetParam().languageFile), install.folder + "\\uninstall.lng"));
    proc = setupdriver::StartSetup(install, "/setup", "", {"sfxcmd="});
    ASSERT_TRUE(proc.handle);
    HWND box = wintest::WaitForDialog(proc.pid, GetParam().caption, 15000);
    if (!box) wintest::WaitProcess(proc, 100);
    ASSERT_TRUE(box) << "no box captioned " << GetParam().caption;
    // Windows' cause for a module without the template.
    EXPECT_EQ(wintest::BoxText(box),
              GetParam().before + SystemText(ERROR_RESOURCE_NAME_NOT_FOUND) + GetParam().after);
    EXPECT_TRUE(GetDlgItem(box, IDOK)) << "an OK box";
    EXPECT_TRUE(setupdriver::VisibleWindows(proc.pid).size() == 1u) << "the box alone";
    wintest::PressButton(box, IDOK);
    EXPECT_EQ(wintest::WaitProcess(proc, 15000), 0) << "a dialog waits for the user";
    EXPECT_FALSE(wintest::KeyExists(HKEY_LOCAL_MACHINE, kAppPath));
    EXPECT_FALSE(wintest::KeyExists(HKEY_CURRENT_USER, "Software\\Quonzel"));
    EXPECT_TRUE(wintest::WaitNoProcessOf(folderViewer));
    EXPECT_TRUE(setupdriver::LogLines(folderViewer).empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, NoDialogTest, ::testing::ValuesIn(kNoDialogCases),
                         [](const ::testing::TestParamInfo<NoDialogCase>& i) { return std::string(i.param.name); });

// A silent setup makes no dialog, so a module without one changes nothing:
// no box, the choices applied.
TEST_F(SilentSetupTest, ASilentSetupNeedsNoDialogTemplate)
{
    ASSERT_TRUE(
        wintest::CopyFileTo(wintest::BuildPath("tests/fixtures/nosetup/kvxlng.dll"), install.folder + "\\kvxlng.dll"));
    proc = setupdriver::StartSetup(install, "/setup /s", "", {"sfxcmd="});
    ASSERT_TRUE(proc.handle);
    setupdriver::ShownWindows shown = setupdriver::WatchShownWindows(proc, 30000, false);
    EXPECT_TRUE(shown.ended) << "the silent setup did not end by itself";
    EXPECT_EQ(shown.exitCode, 0);
    for (const std::string& w : shown.seen) ADD_FAILURE() << "on screen: " << w;
    EXPECT_TRUE(wintest::KeyExists(HKEY_LOCAL_MACHINE, kAppPath));
    EXPECT_EQ(wintest::ReadString(HKEY_CLASSES_ROOT, ".cab", ""), "Quonzel");
}

}  // namespace
