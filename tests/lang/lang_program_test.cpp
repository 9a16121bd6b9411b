// The program itself with a language file beside it (and a language
// module): the warning box and the setup dialog read back from its windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "res/resource.h"
#include "tests/support/wintest.h"

namespace {

// A copy of the real program is started in a temporary folder, and its windows are found by
// caption and read from outside the process. A test first puts a language file, a module, both or
// neither beside the copy, because the program must find them when it starts. The helpers then
// read the texts while the window is open, close it with a command message, and check the exit
// code. The caption is part of each check: with a wrong translation the window is not found at
// all.
std::string StaticTextOf(HWND box)
{
    std::string text;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[64] = "";
        GetClassNameA(c, cls, sizeof cls);
        std::string t = wintest::WindowText(c);
        if (lstrcmpiA(cls, "Static") == 0 && !t.empty()) text += t;
    }
    return text;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    // The length test must come first: for a string of 3 and a tail of 5 the unsigned difference
    // would wrap, and compare would throw out_of_range.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class ProgramLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = wintest::MakeTempDir("langprog");
        exe = dir + "\\uninstall.exe";
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
        // program copy.
        ASSERT_TRUE(wintest::CopyFileTo(wintest::ProgramPath(), exe));
    }
    void TearDown() override { wintest::RemoveTree(dir); }
    void PutGermanFile()
    {
        std::string german = wintest::ReadFileBytes(wintest::SourcePath("tests/lang/fixtures/uninstall.lng"));
        ASSERT_FALSE(german.empty());
        ASSERT_TRUE(wintest::WriteFileBytes(dir + "\\uninstall.lng", german));
    }
    void PutModule()
    {
        ASSERT_TRUE(
            wintest::CopyFileTo(wintest::BuildPath("tests/fixtures/langmodule/kvxlng.dll"), dir + "\\kvxlng.dll"));
    }
    // Runs "uninstall.exe /warning" and returns the box's caption and text.
    void ReadWarningBox(const char* caption, std::string* text)
    {
        wintest::Process p = wintest::StartProcess(wintest::Quote(exe) + " /warning", dir);
        ASSERT_TRUE(p.handle);
        HWND box = wintest::WaitForDialog(p.pid, caption);
        if (!box) {
            // With no box to close, only a brief wait is made before failing. FAIL leaves this
            // helper alone; the calling test goes on with an empty text.
            wintest::WaitProcess(p, 100);
            FAIL() << "no box captioned " << caption;
        }
        *text = StaticTextOf(box);
        // SendMessage returns only after the other process has handled the command, as if OK had
        // been pressed. The text is read before this, since the box may then be gone.
        SendMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(wintest::WaitProcess(p), 0);
    }
    // Runs "uninstall.exe /setup", hands the dialog to inspect, then cancels it.
    template <class Inspect> void WithSetupDialog(const char* caption, Inspect inspect)
    {
        wintest::Process p = wintest::StartProcess(wintest::Quote(exe) + " /setup", dir);
        ASSERT_TRUE(p.handle);
        HWND dialog = wintest::WaitForDialog(p.pid, caption);
        if (dialog) inspect(dialog);
        if (dialog) SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        // With a dialog, a normal exit with 0 is expected within the long wait. Without one, the
        // short wait is expected to give -1, and the next line reports the missing caption.
        EXPECT_EQ(wintest::WaitProcess(p, dialog ? 30000 : 100), dialog ? 0 : -1);
        EXPECT_TRUE(dialog) << "no setup dialog captioned " << caption;
    }
    std::string dir, exe;
};

TEST_F(ProgramLanguage, WarningBoxShowsTheFilesTranslations)
{
    PutGermanFile();
    std::string text;
    ReadWarningBox("Quonzel entfernen", &text);
    // rfind with position 0 can match only at the start, so this is a "starts with" test. The
    // folder in the middle of the path differs from run to run, hence the separate check of the
    // end.
    EXPECT_EQ(text.rfind("Deinstallation beendet\nBitte l\xF6schen Sie ", 0), 0u) << text;
    EXPECT_TRUE(EndsWith(text, "uninstall.exe von Hand")) << text;
}

TEST_F(ProgramLanguage, WarningBoxIsEnglishWithoutLanguageFile)
{
    std::string text;
    ReadWarningBox("Uninstall Quonzel", &text);
    EXPECT_EQ(text.rfind("Uninstall completed\nYou should delete ", 0), 0u) << text;
    EXPECT_TRUE(EndsWith(text, "uninstall.exe manually")) << text;
}

TEST_F(ProgramLanguage, WithModuleAndFileMessagesAreTheProgramsTextsTranslatedByTheFile)
{
    PutModule();
    PutGermanFile();
    // The module would say "Quonzel deinstallieren" and "Deinstallation abgeschlossen".
    std::string text;
    ReadWarningBox("Quonzel entfernen", &text);
    EXPECT_EQ(text.rfind("Deinstallation beendet\nBitte l\xF6schen Sie ", 0), 0u) << text;
}

TEST_F(ProgramLanguage, WithModuleAndFileDialogsComeFromTheModule)
{
    PutModule();
    PutGermanFile();
    // The blank in the caption is what tells the module's dialog from the file's translation,
    // which has a hyphen: "Quonzel-Einrichtung". Finding the window is therefore the real check.
    WithSetupDialog("Quonzel Einrichtung", [](HWND dialog) { EXPECT_TRUE(IsWindow(dialog)); });
}

TEST_F(ProgramLanguage, SetupDialogTranslatedByTheFile)
{
    PutGermanFile();
    WithSetupDialog("Quonzel-Einrichtung", [](HWND dialog) {
        EXPECT_EQ(wintest::ControlText(dialog, IDC_SELECT_ALL), "&Alle ausw\xE4hlen");
        EXPECT_EQ(wintest::ControlText(dialog, IDC_SHELL_INTEGRATION), "Quonzel in die Shell &integrieren");
        EXPECT_EQ(wintest::ControlText(dialog, IDC_HELP_BUTTON), "Hilfe");
        EXPECT_EQ(wintest::ControlText(dialog, IDOK), "OK");
        EXPECT_EQ(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
    });
}

TEST_F(ProgramLanguage, RightToLeftFileMirrorsTheSetupDialog)
{
    // The file holds the direction entry and no texts, so the dialog is mirrored while its caption
    // stays English.
    ASSERT_TRUE(wintest::WriteFileBytes(dir + "\\uninstall.lng", "***messages**\r\n50a17ae8=\"RTL\"\r\n"));
    WithSetupDialog("Quonzel Setup", [](HWND dialog) {
        EXPECT_NE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
    });
}

}  // namespace
