// The setup dialog of a real setup run: what it shows, how its check boxes
// behave, what OK stores and applies, and that cancelling stores nothing.
#include <gtest/gtest.h>

#include "res/resource.h"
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
        EXPECT_EQ(sd::IsChecked(dlg, IDC_TYPE_FIRST + i), i != 11 && i != 12)
            << "archive type box " << IDC_TYPE_FIRST + i;
    const bool links[6] = {false, false, true, true, false, true};
    for (int j = 0; j < 6; ++j) EXPECT_EQ(sd::IsChecked(dlg, IDC_DESKTOP_LINK + j), links[j]) << "box " << IDC_DESKTOP_LINK + j;
    EXPECT_TRUE(sd::IsEnabled(dlg, IDC_CASCADED_MENUS));
    EXPECT_TRUE(sd::IsEnabled(dlg, IDC_MENU_ICONS));
    std::string explanation = wt::ControlText(dlg, IDC_EXPLANATION);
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
    EXPECT_TRUE(sd::IsChecked(dlg, IDC_TYPE_JAR));
    EXPECT_TRUE(sd::IsChecked(dlg, IDC_TYPE_ISO));
    sd::PressEscape(dlg);
    EXPECT_EQ(wt::WaitProcess(proc, 15000), 0);
}

TEST_F(SetupDialogTest, ShellIntegrationOffDisablesTheStyleBoxesKeepingTheirMarks)
{
    HWND dlg = Start();
    ASSERT_TRUE(dlg);
    sd::Click(dlg, IDC_CASCADED_MENUS);
    ASSERT_TRUE(sd::IsChecked(dlg, IDC_CASCADED_MENUS));
    ASSERT_TRUE(sd::IsChecked(dlg, IDC_MENU_ICONS));

    sd::Click(dlg, IDC_SHELL_INTEGRATION);
    EXPECT_FALSE(sd::IsChecked(dlg, IDC_SHELL_INTEGRATION));
    EXPECT_FALSE(sd::IsEnabled(dlg, IDC_CASCADED_MENUS));
    EXPECT_FALSE(sd::IsEnabled(dlg, IDC_MENU_ICONS));
    EXPECT_TRUE(sd::IsChecked(dlg, IDC_CASCADED_MENUS));
    EXPECT_TRUE(sd::IsChecked(dlg, IDC_MENU_ICONS));

    sd::Click(dlg, IDC_SHELL_INTEGRATION);
    EXPECT_TRUE(sd::IsEnabled(dlg, IDC_CASCADED_MENUS));
    EXPECT_TRUE(sd::IsEnabled(dlg, IDC_MENU_ICONS));
    sd::Click(dlg, IDC_SHELL_INTEGRATION);
    ASSERT_FALSE(sd::IsEnabled(dlg, IDC_CASCADED_MENUS));

    sd::Click(dlg, IDC_PROGRAM_GROUP);  // no program group: nothing to open afterwards
    sd::PostClick(dlg, IDOK);
    FinishCompletion();
    EXPECT_TRUE(sd::ProductDwordIs("Setup", "ShellExt", 0));
    EXPECT_TRUE(sd::ProductDwordIs("Setup", "CascadedMenu", 1));
    EXPECT_TRUE(sd::ProductDwordIs("Setup", "MenuIcons", 1));
}

TEST_F(SetupDialogTest, SelectAllChecksTheArchiveTypesAndNothingElse) {
    for (const char* key : sd::kTypeKeys) wt::WriteDword(HKEY_CURRENT_USER, std::string("Software\\Quonzel\\") + key, "Set", 0);
    const DWORD stored[6] = {1, 0, 0, 0, 1, 0};
    for (int j = 0; j < 6; ++j)
        wt::WriteDword(HKEY_CURRENT_USER, std::string("Software\\Quonzel\\") + sd::kChoiceValues[j].key,
                       sd::kChoiceValues[j].name, stored[j]);
    const std::string before = sd::ProductDump();

    HWND dlg = Start();
    ASSERT_TRUE(dlg);
    for (int i = 0; i < 14; ++i) ASSERT_FALSE(sd::IsChecked(dlg, IDC_TYPE_FIRST + i)) << IDC_TYPE_FIRST + i;
    EXPECT_FALSE(sd::IsEnabled(dlg, IDC_CASCADED_MENUS));

    sd::Click(dlg, IDC_SELECT_ALL);
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(sd::IsChecked(dlg, IDC_TYPE_FIRST + i)) << IDC_TYPE_FIRST + i;
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(sd::IsChecked(dlg, IDC_DESKTOP_LINK + j), stored[j] != 0) << IDC_DESKTOP_LINK + j;
    EXPECT_FALSE(sd::IsEnabled(dlg, IDC_CASCADED_MENUS));
    EXPECT_FALSE(sd::IsEnabled(dlg, IDC_MENU_ICONS));

    sd::PressEscape(dlg);
    EXPECT_EQ(wt::WaitProcess(proc, 15000), 0);
    EXPECT_EQ(sd::ProductDump(), before);
}

TEST_F(SetupDialogTest, OkStoresTheShownChoicesAppliesThemAndRegisters)
{
    HWND dlg = Start();
    ASSERT_TRUE(dlg);
    sd::Click(dlg, IDC_TYPE_ZIP);  // ZIP off
    sd::Click(dlg, IDC_DESKTOP_LINK);  // desktop link on
    sd::Click(dlg, IDC_PROGRAM_GROUP);  // program group off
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
    sd::Click(dlg, IDC_TYPE_ZIP);
    sd::Click(dlg, IDC_DESKTOP_LINK);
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
