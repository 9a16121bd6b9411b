// The setup dialog of a real setup run: what it shows, how its check boxes
// behave, what OK stores and applies, and that cancelling stores nothing.
#include <gtest/gtest.h>

#include "tests/dialogs/checks.h"
#include "tests/dialogs/setupdriver.h"

namespace {

const char kAppPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quonzel.exe";
const char kUninstallEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quonzel archiver";

class SetupDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sd::DeleteProductKey();
        wt::DeleteTree(HKEY_LOCAL_MACHINE, kAppPath);
        wt::DeleteTree(HKEY_LOCAL_MACHINE, kUninstallEntry);
        // Another program owns JAR and ISO at present.
        wt::WriteString(HKEY_CLASSES_ROOT, ".jar", "", "OtherJar.Archive");
        wt::WriteString(HKEY_CLASSES_ROOT, ".iso", "", "OtherIso.Image");
        install = sd::MakeInstall("setupdlg");
        viewers = wt::MakeTempDir("setupdlg-viewers");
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
    HWND Start()
    {
        proc = sd::StartSetup(install);
        return sd::WaitForSetupDialog(proc.pid);
    }
    // Done in the completion dialog, then the process ends with 0.
    void FinishCompletion()
    {
        HWND done = sd::WaitForDoneDialog(proc.pid);
        ASSERT_TRUE(done) << "no completion dialog";
        sd::PostClick(done, IDOK);
        EXPECT_EQ(wt::WaitProcess(proc, 30000), 0);
    }
    sd::Install install;
    std::string viewers, folderViewer;
    wt::Process proc;
};

TEST_F(SetupDialogTest, FirstSetupShowsTheDefaults)
{
    HWND dlg = Start();
    ASSERT_TRUE(dlg);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(sd::IsChecked(dlg, 5101 + i), i != 11 && i != 12) << "archive type box " << 5101 + i;
    const bool links[6] = {false, false, true, true, false, true};
    for (int j = 0; j < 6; ++j) EXPECT_EQ(sd::IsChecked(dlg, 5115 + j), links[j]) << "box " << 5115 + j;
    EXPECT_TRUE(sd::IsEnabled(dlg, 5119));
    EXPECT_TRUE(sd::IsEnabled(dlg, 5120));
    std::string explanation = wt::ControlText(dlg, 5122);
    EXPECT_EQ(explanation.rfind("   These options control integration of Quonzel into Windows.", 0), 0u) << explanation;
    EXPECT_NE(explanation.find("\r\n   Press \"Help\" button to read more detailed description of these options."),
              std::string::npos) << explanation;
    sd::PressEscape(dlg);
    EXPECT_EQ(wt::WaitProcess(proc, 15000), 0);
}

TEST_F(SetupDialogTest, ArchiveTypesOwnedByNobodyOrByTheProductAreOffered)
{
    wt::DeleteTree(HKEY_CLASSES_ROOT, ".jar");
    wt::WriteString(HKEY_CLASSES_ROOT, ".iso", "", "qUONZEL.zip");
    HWND dlg = Start();
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(sd::IsChecked(dlg, 5112));
    EXPECT_TRUE(sd::IsChecked(dlg, 5113));
    sd::PressEscape(dlg);
    EXPECT_EQ(wt::WaitProcess(proc, 15000), 0);
}

TEST_F(SetupDialogTest, ShellIntegrationOffDisablesTheStyleBoxesKeepingTheirMarks)
{
    HWND dlg = Start();
    ASSERT_TRUE(dlg);
    sd::Click(dlg, 5119);
    ASSERT_TRUE(sd::IsChecked(dlg, 5119));
    ASSERT_TRUE(sd::IsChecked(dlg, 5120));

    sd::Click(dlg, 5118);
    EXPECT_FALSE(sd::IsChecked(dlg, 5118));
    EXPECT_FALSE(sd::IsEnabled(dlg, 5119));
    EXPECT_FALSE(sd::IsEnabled(dlg, 5120));
    EXPECT_TRUE(sd::IsChecked(dlg, 5119));
    EXPECT_TRUE(sd::IsChecked(dlg, 5120));

    sd::Click(dlg, 5118);
    EXPECT_TRUE(sd::IsEnabled(dlg, 5119));
    EXPECT_TRUE(sd::IsEnabled(dlg, 5120));
    sd::Click(dlg, 5118);
    ASSERT_FALSE(sd::IsEnabled(dlg, 5119));

    sd::Click(dlg, 5117);  // no program group: nothing to open afterwards
    sd::PostClick(dlg, IDOK);
    FinishCompletion();
    EXPECT_TRUE(sd::ProductDwordIs("Setup", "ShellExt", 0));
    EXPECT_TRUE(sd::ProductDwordIs("Setup", "CascadedMenu", 1));
    EXPECT_TRUE(sd::ProductDwordIs("Setup", "MenuIcons", 1));
}

TEST_F(SetupDialogTest, SelectAllChecksTheArchiveTypesAndNothingElse)
{
    for (const char* key : sd::kTypeKeys) wt::WriteDword(HKEY_CURRENT_USER, std::string("Software\\Quonzel\\") + key, "Set", 0);
    const DWORD stored[6] = {1, 0, 0, 0, 1, 0};
    for (int j = 0; j < 6; ++j)
        wt::WriteDword(HKEY_CURRENT_USER, std::string("Software\\Quonzel\\") + sd::kChoiceValues[j].key,
                       sd::kChoiceValues[j].name, stored[j]);
    const std::string before = sd::ProductDump();

    HWND dlg = Start();
    ASSERT_TRUE(dlg);
    for (int i = 0; i < 14; ++i) ASSERT_FALSE(sd::IsChecked(dlg, 5101 + i)) << 5101 + i;
    EXPECT_FALSE(sd::IsEnabled(dlg, 5119));

    sd::Click(dlg, 5121);
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(sd::IsChecked(dlg, 5101 + i)) << 5101 + i;
    for (int j = 0; j < 6; ++j) EXPECT_EQ(sd::IsChecked(dlg, 5115 + j), stored[j] != 0) << 5115 + j;
    EXPECT_FALSE(sd::IsEnabled(dlg, 5119));
    EXPECT_FALSE(sd::IsEnabled(dlg, 5120));

    sd::PressEscape(dlg);
    EXPECT_EQ(wt::WaitProcess(proc, 15000), 0);
    EXPECT_EQ(sd::ProductDump(), before);
}

TEST_F(SetupDialogTest, OkStoresTheShownChoicesAppliesThemAndRegisters)
{
    HWND dlg = Start();
    ASSERT_TRUE(dlg);
    sd::Click(dlg, 5102);  // ZIP off
    sd::Click(dlg, 5115);  // desktop link on
    sd::Click(dlg, 5117);  // program group off
    sd::PostClick(dlg, IDOK);

    HWND done = sd::WaitForDoneDialog(proc.pid);
    ASSERT_TRUE(done) << "no completion dialog after OK";
    EXPECT_FALSE(IsWindow(dlg));
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(sd::ProductDwordIs(sd::kTypeKeys[i], "Set", i == 1 || i == 11 || i == 12 ? 0 : 1));
    const DWORD want[6] = {1, 0, 0, 1, 0, 1};
    for (int j = 0; j < 6; ++j)
        EXPECT_TRUE(sd::ProductDwordIs(sd::kChoiceValues[j].key, sd::kChoiceValues[j].name, want[j]));
    // Applied: the program is registered, the native type taken over, the entry written.
    EXPECT_TRUE(wt::KeyExists(HKEY_LOCAL_MACHINE, kAppPath));
    EXPECT_EQ(wt::ReadString(HKEY_CLASSES_ROOT, ".kvx", ""), "Quonzel");
    EXPECT_TRUE(wt::KeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry));
    EXPECT_FALSE(sd::ProductValueExists("Setup\\MenuItems", "ExtrTo"));

    sd::PostClick(done, IDOK);
    EXPECT_EQ(wt::WaitProcess(proc, 30000), 0);
}

// How the user leaves the setup dialog without confirming.
struct CancelWay {
    const char* name;
    void (*act)(HWND);
};
const CancelWay kCancelWays[] = {
    {"EscapeKey", sd::PressEscape},
    {"CloseBox", sd::CloseByCloseBox},
    {"CloseMessage", sd::SendClose},
};

class SetupCancelTest : public SetupDialogTest, public ::testing::WithParamInterface<CancelWay> {};

TEST_P(SetupCancelTest, StoresNothingAndShowsNoCompletionDialog)
{
    HWND dlg = Start();
    ASSERT_TRUE(dlg);
    sd::Click(dlg, 5102);
    sd::Click(dlg, 5115);
    GetParam().act(dlg);
    // The completion dialog would keep the process alive: it ends by itself.
    EXPECT_EQ(wt::WaitProcess(proc, 15000), 0);
    EXPECT_EQ(sd::ProductDump(), "");
    EXPECT_FALSE(wt::KeyExists(HKEY_LOCAL_MACHINE, kAppPath));
    EXPECT_FALSE(wt::KeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry));
    EXPECT_TRUE(sd::LogLines(folderViewer).empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, SetupCancelTest, ::testing::ValuesIn(kCancelWays),
                         [](const ::testing::TestParamInfo<CancelWay>& i) { return std::string(i.param.name); });

}  // namespace
