// The setup dialog of a real setup run: what it shows, how its check boxes
// behave, what OK stores and applies, and that cancelling stores nothing.
#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/support/setupdriver.h"

namespace {

const char kAppPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quonzel.exe";
const char kUninstallEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quonzel archiver";

class SetupDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setupdriver::DeleteProductKey();
        wintest::DeleteTree(HKEY_LOCAL_MACHINE, kAppPath);
        wintest::DeleteTree(HKEY_LOCAL_MACHINE, kUninstallEntry);
        // Another program owns JAR and ISO at present.
        wintest::WriteString(HKEY_CLASSES_ROOT, ".jar", "", "OtherJar.Archive");
        wintest::WriteString(HKEY_CLASSES_ROOT, ".iso", "", "OtherIso.Image");
        install = setupdriver::MakeInstall("setupdlg");
        viewers = wintest::MakeTempDir("setupdlg-viewers");
        folderViewer = setupdriver::MakeFolderViewer(viewers);
    }
    void TearDown() override
    {
        if (proc.handle) wintest::WaitProcess(proc, 100);
        wintest::RemoveTree(install.folder);
        wintest::RemoveTree(viewers);
    }
    HWND Start()
    {
        proc = setupdriver::StartSetup(install);
        return setupdriver::WaitForSetupDialog(proc.pid);
    }
    // Done in the completion dialog, then the process ends with 0.
    void FinishCompletion()
    {
        HWND done = setupdriver::WaitForDoneDialog(proc.pid);
        ASSERT_TRUE(done) << "no completion dialog";
        setupdriver::PostClick(done, IDOK);
        EXPECT_EQ(wintest::WaitProcess(proc, 30000), 0);
    }
    installation::Installation install;
    std::string viewers, folderViewer;
    wintest::Process proc;
};

TEST_F(SetupDialogTest, FirstSetupShowsTheDefaults)
{
    HWND dlg = Start();
    ASSERT_TRUE(dlg);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(setupdriver::IsChecked(dlg, IDC_TYPE_FIRST + i), i != 11 && i != 12)
            << "archive type box " << IDC_TYPE_FIRST + i;
    const bool links[6] = {false, false, true, true, false, true};
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(setupdriver::IsChecked(dlg, IDC_DESKTOP_LINK + j), links[j]) << "box " << IDC_DESKTOP_LINK + j;
    EXPECT_TRUE(setupdriver::IsEnabled(dlg, IDC_CASCADED_MENUS));
    EXPECT_TRUE(setupdriver::IsEnabled(dlg, IDC_MENU_ICONS));
    std::string explanation = wintest::ControlText(dlg, IDC_EXPLANATION);
    EXPECT_EQ(explanation.rfind("   These options control integration of Quonzel into Windows.", 0), 0u) << explanation;
    EXPECT_NE(explanation.find("\r\n   Press \"Help\" button to read more detailed description of these options."),
              std::string::npos) << explanation;
    setupdriver::PressEscape(dlg);
    EXPECT_EQ(wintest::WaitProcess(proc, 15000), 0);
}

TEST_F(SetupDialogTest, ArchiveTypesOwnedByNobodyOrByTheProductAreOffered)
{
    wintest::DeleteTree(HKEY_CLASSES_ROOT, ".jar");
    wintest::WriteString(HKEY_CLASSES_ROOT, ".iso", "", "qUONZEL.zip");
    HWND dlg = Start();
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(setupdriver::IsChecked(dlg, IDC_TYPE_JAR));
    EXPECT_TRUE(setupdriver::IsChecked(dlg, IDC_TYPE_ISO));
    setupdriver::PressEscape(dlg);
    EXPECT_EQ(wintest::WaitProcess(proc, 15000), 0);
}

TEST_F(SetupDialogTest, ShellIntegrationOffDisablesTheStyleBoxesKeepingTheirMarks)
{
    HWND dlg = Start();
    ASSERT_TRUE(dlg);
    setupdriver::Click(dlg, IDC_CASCADED_MENUS);
    ASSERT_TRUE(setupdriver::IsChecked(dlg, IDC_CASCADED_MENUS));
    ASSERT_TRUE(setupdriver::IsChecked(dlg, IDC_MENU_ICONS));

    setupdriver::Click(dlg, IDC_SHELL_INTEGRATION);
    EXPECT_FALSE(setupdriver::IsChecked(dlg, IDC_SHELL_INTEGRATION));
    EXPECT_FALSE(setupdriver::IsEnabled(dlg, IDC_CASCADED_MENUS));
    EXPECT_FALSE(setupdriver::IsEnabled(dlg, IDC_MENU_ICONS));
    EXPECT_TRUE(setupdriver::IsChecked(dlg, IDC_CASCADED_MENUS));
    EXPECT_TRUE(setupdriver::IsChecked(dlg, IDC_MENU_ICONS));

    setupdriver::Click(dlg, IDC_SHELL_INTEGRATION);
    EXPECT_TRUE(setupdriver::IsEnabled(dlg, IDC_CASCADED_MENUS));
    EXPECT_TRUE(setupdriver::IsEnabled(dlg, IDC_MENU_ICONS));
    setupdriver::Click(dlg, IDC_SHELL_INTEGRATION);
    ASSERT_FALSE(setupdriver::IsEnabled(dlg, IDC_CASCADED_MENUS));

    setupdriver::Click(dlg, IDC_PROGRAM_GROUP);  // no program group: nothing to open afterwards
    setupdriver::PostClick(dlg, IDOK);
    FinishCompletion();
    EXPECT_TRUE(setupdriver::ProductDwordIs("Setup", "ShellExt", 0));
    EXPECT_TRUE(setupdriver::ProductDwordIs("Setup", "CascadedMenu", 1));
    EXPECT_TRUE(setupdriver::ProductDwordIs("Setup", "MenuIcons", 1));
}

TEST_F(SetupDialogTest, SelectAllChecksTheArchiveTypesAndNothingElse) {
    for (const char* key : setupdriver::kTypeKeys)
        wintest::WriteDword(HKEY_CURRENT_USER, std::string("Software\\Quonzel\\") + key, "Set", 0);
    const DWORD stored[6] = {1, 0, 0, 0, 1, 0};
    for (int j = 0; j < 6; ++j)
        wintest::WriteDword(HKEY_CURRENT_USER, std::string("Software\\Quonzel\\") + setupdriver::kChoiceValues[j].key,
                       setupdriver::kChoiceValues[j].name, stored[j]);
    const std::string before = setupdriver::ProductDump();

    HWND dlg = Start();
    ASSERT_TRUE(dlg);
    for (int i = 0; i < 14; ++i) ASSERT_FALSE(setupdriver::IsChecked(dlg, IDC_TYPE_FIRST + i)) << IDC_TYPE_FIRST + i;
    EXPECT_FALSE(setupdriver::IsEnabled(dlg, IDC_CASCADED_MENUS));

    setupdriver::Click(dlg, IDC_SELECT_ALL);
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(setupdriver::IsChecked(dlg, IDC_TYPE_FIRST + i)) << IDC_TYPE_FIRST + i;
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(setupdriver::IsChecked(dlg, IDC_DESKTOP_LINK + j), stored[j] != 0) << IDC_DESKTOP_LINK + j;
    EXPECT_FALSE(setupdriver::IsEnabled(dlg, IDC_CASCADED_MENUS));
    EXPECT_FALSE(setupdriver::IsEnabled(dlg, IDC_MENU_ICONS));

    setupdriver::PressEscape(dlg);
    EXPECT_EQ(wintest::WaitProcess(proc, 15000), 0);
    EXPECT_EQ(setupdriver::ProductDump(), before);
}

TEST_F(SetupDialogTest, OkStoresTheShownChoicesAppliesThemAndRegisters)
{
    HWND dlg = Start();
    ASSERT_TRUE(dlg);
    setupdriver::Click(dlg, IDC_TYPE_ZIP);  // ZIP off
    setupdriver::Click(dlg, IDC_DESKTOP_LINK);  // desktop link on
    setupdriver::Click(dlg, IDC_PROGRAM_GROUP);  // program group off
    setupdriver::PostClick(dlg, IDOK);

    HWND done = setupdriver::WaitForDoneDialog(proc.pid);
    ASSERT_TRUE(done) << "no completion dialog after OK";
    EXPECT_FALSE(IsWindow(dlg));
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(
            setupdriver::ProductDwordIs(setupdriver::kTypeKeys[i], "Set", i == 1 || i == 11 || i == 12 ? 0 : 1));
    const DWORD want[6] = {1, 0, 0, 1, 0, 1};
    for (int j = 0; j < 6; ++j)
        EXPECT_TRUE(setupdriver::ProductDwordIs(setupdriver::kChoiceValues[j].key, setupdriver::kChoiceValues[j].name,
                                                want[j]));
    // Applied: the program is registered, the native type taken over, the entry written.
    EXPECT_TRUE(wintest::KeyExists(HKEY_LOCAL_MACHINE, kAppPath));
    EXPECT_EQ(wintest::ReadString(HKEY_CLASSES_ROOT, ".kvx", ""), "Quonzel");
    EXPECT_TRUE(wintest::KeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry));
    EXPECT_FALSE(setupdriver::ProductValueExists("Setup\\MenuItems", "ExtrTo"));

    setupdriver::PostClick(done, IDOK);
    EXPECT_EQ(wintest::WaitProcess(proc, 30000), 0);
}

// How the user leaves the setup dialog without confirming.
// Tab reaches the explanation as a keyboard user comes to it: its text is
// not selected as one black block, and OK, which Enter presses, is drawn
// as the default button.
TEST_F(SetupDialogTest, TabIntoTheExplanationSelectsNothingAndOkIsTheDefault)
{
    HWND dlg = Start();
    ASSERT_TRUE(dlg);
    HWND explanation = GetDlgItem(dlg, IDC_EXPLANATION);
    ASSERT_TRUE(wintest::WaitUntil([&] { return IsChild(dlg, wintest::FocusOnThreadOf(dlg)); }));
    for (int i = 0; i < 40 && wintest::FocusOnThreadOf(dlg) != explanation; ++i) {
        HWND before = wintest::FocusOnThreadOf(dlg);
        wintest::TypeKey(dlg, VK_TAB);
        ASSERT_TRUE(wintest::WaitUntil([&] { return wintest::FocusOnThreadOf(dlg) != before; }));
    }
    ASSERT_EQ(wintest::FocusOnThreadOf(dlg), explanation);
    DWORD selection = (DWORD)SendMessageA(explanation, EM_GETSEL, 0, 0);
    EXPECT_EQ(LOWORD(selection), HIWORD(selection)) << "selected from " << LOWORD(selection) << " to " << HIWORD(selection);
    EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    setupdriver::PressEscape(dlg);
    EXPECT_EQ(wintest::WaitProcess(proc, 15000), 0);
}

struct CancelWay {
    const char* name;
    void (*act)(HWND);
};
const CancelWay kCancelWays[] = {
    {"EscapeKey", setupdriver::PressEscape},
    {"CloseBox", setupdriver::CloseByCloseBox},
    {"CloseMessage", setupdriver::SendClose},
};

class SetupCancelTest : public SetupDialogTest, public ::testing::WithParamInterface<CancelWay> {};

TEST_P(SetupCancelTest, StoresNothingAndShowsNoCompletionDialog)
{
    HWND dlg = Start();
    ASSERT_TRUE(dlg);
    setupdriver::Click(dlg, IDC_TYPE_ZIP);
    setupdriver::Click(dlg, IDC_DESKTOP_LINK);
    GetParam().act(dlg);
    // The completion dialog would keep the process alive: it ends by itself.
    EXPECT_EQ(wintest::WaitProcess(proc, 15000), 0);
    EXPECT_EQ(setupdriver::ProductDump(), "");
    EXPECT_FALSE(wintest::KeyExists(HKEY_LOCAL_MACHINE, kAppPath));
    EXPECT_FALSE(wintest::KeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry));
    EXPECT_TRUE(setupdriver::LogLines(folderViewer).empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, SetupCancelTest, ::testing::ValuesIn(kCancelWays),
                         [](const ::testing::TestParamInfo<CancelWay>& i) { return std::string(i.param.name); });

}  // namespace
