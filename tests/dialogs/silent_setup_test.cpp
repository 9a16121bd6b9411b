// Setup with the S switch, on the command line or from the installer's
// sfxcmd, against an interactive setup that opens the program group.
#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/dialogs/checks.h"
#include "tests/dialogs/setupdriver.h"

namespace {

const char kAppPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quonzel.exe";

class SilentSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sd::DeleteProductKey();
        wt::DeleteTree(HKEY_LOCAL_MACHINE, kAppPath);
        wt::DeleteTree(HKEY_CLASSES_ROOT, ".jar");
        wt::DeleteTree(HKEY_CLASSES_ROOT, ".iso");
        install = sd::MakeInstall("silent");
        viewers = wt::MakeTempDir("silent-viewers");
        folderViewer = sd::MakeViewer(viewers, "folderviewer.exe");
        sd::RegisterClassOpen("Folder", folderViewer);
        sd::RegisterClassOpen("Directory", folderViewer);
    }
    void TearDown() override
    {
        if (proc.handle) wt::WaitProcess(proc, 100);
        wt::RemoveTree(install.dir);
        wt::RemoveTree(viewers);
    }
    sd::Install install;
    std::string viewers, folderViewer;
    wt::Process proc;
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

TEST_P(SilentWayTest, ConfirmsBothDialogsAppliesTheChoicesAndOpensNothing)
{
    // Stored choices win over the defaults; a stored 7 counts as on and is rewritten as 1.
    wt::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\.cab", "Set", 7);
    wt::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\.zip", "Set", 0);
    wt::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\Links", "StartMenu", 1);
    std::vector<std::string> env;
    env.push_back(std::string("sfxcmd=") + (GetParam().sfxcmd ? GetParam().sfxcmd : ""));
    proc = sd::StartSetup(install, GetParam().switches, "", env);
    ASSERT_TRUE(proc.handle);
    // Nothing waits for the user, and nothing is ever on screen: the run
    // ends by itself without showing a window, not even for a moment.
    sd::ShownWindows shown = sd::WatchShownWindows(proc, 30000, false);
    EXPECT_TRUE(shown.ended) << "the silent setup did not end by itself";
    EXPECT_EQ(shown.exitCode, 0);
    for (const std::string& w : shown.seen) ADD_FAILURE() << "on screen: " << w;

    const DWORD types[14] = {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(sd::ProductDwordIs(sd::kTypeKeys[i], "Set", types[i]));
    const DWORD choices[6] = {0, 1, 1, 1, 0, 1};
    for (int j = 0; j < 6; ++j)
        EXPECT_TRUE(sd::ProductDwordIs(sd::kChoiceValues[j].key, sd::kChoiceValues[j].name, choices[j]));
    EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\MenuItems"));
    EXPECT_TRUE(wt::KeyExists(HKEY_LOCAL_MACHINE, kAppPath));
    EXPECT_EQ(wt::ReadString(HKEY_CLASSES_ROOT, ".cab", ""), "Quonzel");
    // The program group was made but not opened.
    EXPECT_TRUE(wt::WaitNoProcessOf(folderViewer));
    EXPECT_TRUE(sd::LogLines(folderViewer).empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, SilentWayTest, ::testing::ValuesIn(kSilentWays),
                         [](const ::testing::TestParamInfo<SilentWay>& i) { return std::string(i.param.name); });

// The watch of the test above sees a dialog that is shown: a setup without
// the S switch, watched the same way.
TEST_F(SilentSetupTest, TheWindowWatchSeesTheInteractiveSetupDialog)
{
    proc = sd::StartSetup(install, "/setup", "", {"sfxcmd="});
    ASSERT_TRUE(proc.handle);
    sd::ShownWindows shown = sd::WatchShownWindows(proc, 15000, true);
    ASSERT_FALSE(shown.ended);
    ASSERT_EQ(shown.seen.size(), 1u);
    EXPECT_EQ(shown.seen[0], "#32770 'Quonzel Setup'");
    HWND setup = sd::WaitForSetupDialog(proc.pid);
    ASSERT_TRUE(setup);
    sd::PressEscape(setup);
    EXPECT_EQ(wt::WaitProcess(proc, 15000), 0);
}

TEST_F(SilentSetupTest, SfxcmdWithAWordAfterTheSIsNotSilent)
{
    proc = sd::StartSetup(install, "/setup", "", {"sfxcmd=-silent"});
    HWND setup = sd::WaitForSetupDialog(proc.pid);
    ASSERT_TRUE(setup) << "the setup dialog did not wait for the user";
    sd::PressEscape(setup);
    EXPECT_EQ(wt::WaitProcess(proc, 15000), 0);
}

TEST_F(SilentSetupTest, InteractiveSetupOpensTheProgramGroupAfterTheCompletionDialog)
{
    proc = sd::StartSetup(install, "/setup", "", {"sfxcmd="});
    HWND setup = sd::WaitForSetupDialog(proc.pid);
    ASSERT_TRUE(setup);
    ASSERT_TRUE(sd::IsChecked(setup, IDC_PROGRAM_GROUP));
    sd::PostClick(setup, IDOK);
    HWND done = sd::WaitForDoneDialog(proc.pid);
    ASSERT_TRUE(done);
    EXPECT_TRUE(wt::WaitNoProcessOf(folderViewer));
    EXPECT_TRUE(sd::LogLines(folderViewer).empty()) << "opened before the completion dialog ended";
    sd::PostClick(done, IDOK);
    EXPECT_TRUE(wt::WaitUntil([&] { return !sd::LogLines(folderViewer).empty(); }, 15000));
    EXPECT_EQ(wt::WaitProcess(proc, 15000), 0);
    std::vector<std::string> lines = sd::LogLines(folderViewer);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\\Quonzel\""), std::string::npos) << lines[0];
}

// Without its dialog nothing was chosen or applied: the run ends as after
// Cancel, with no completion dialog that would report success.
TEST_F(SilentSetupTest, ASetupDialogThatCannotBeMadeEndsTheRunLikeCancel)
{
    ASSERT_TRUE(wt::CopyFileTo(wt::BuildPath("tests/fixtures/nosetup/kvxlng.dll"), install.dir + "\\kvxlng.dll"));
    proc = sd::StartSetup(install, "/setup", "", {"sfxcmd="});
    ASSERT_TRUE(proc.handle);
    EXPECT_EQ(wt::WaitProcess(proc, 15000), 0) << "a dialog waits for the user";
    EXPECT_FALSE(wt::KeyExists(HKEY_LOCAL_MACHINE, kAppPath));
    EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, "Software\\Quonzel"));
    EXPECT_TRUE(wt::WaitNoProcessOf(folderViewer));
    EXPECT_TRUE(sd::LogLines(folderViewer).empty());
}

}  // namespace
