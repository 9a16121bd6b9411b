// The run modes of uninstall.exe, started as a real process: wait, warning,
// the choice between uninstall and nothing, exit codes.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#include "tests/support/boxicon.h"
#include "tests/support/installation.h"
#include "tests/support/wintest.h"

namespace {

// A folder holding a copy of the program and, when given, a language module.
std::string PrepareProgram(const std::string& tag, const std::string& moduleFolder = "")
{
    std::string folder = wintest::MakeTempDir(tag);
    EXPECT_FALSE(folder.empty());
    EXPECT_TRUE(wintest::CopyFileTo(wintest::ProgramPath(), folder + "\\uninstall.exe"));
    if (!moduleFolder.empty())
        EXPECT_TRUE(wintest::CopyFileTo(wintest::BuildPath(moduleFolder + "/kvxlng.dll"), folder + "\\kvxlng.dll"));
    return folder;
}

// The full path as the program sees it (GetModuleFileName), long form.
std::string FullPath(const std::string& path)
{
    char full[2048];
    DWORD n = GetLongPathNameA(path.c_str(), full, sizeof full);
    return n > 0 && n < sizeof full ? std::string(full) : path;
}

struct BoxControls {
    std::vector<std::string> texts;  // static texts, in z-order
    HWND icon = NULL;                // the static that shows an icon
};

BOOL CALLBACK CollectControl(HWND w, LPARAM lp)
{
    BoxControls* c = (BoxControls*)lp;
    char cls[64];
    GetClassNameA(w, cls, sizeof cls);
    if (_stricmp(cls, "Static") != 0) return TRUE;
    LONG style = GetWindowLongA(w, GWL_STYLE);
    if ((style & SS_TYPEMASK) == SS_ICON) {
        if (IsWindowVisible(w)) c->icon = w;
        return TRUE;
    }
    std::string text = wintest::WindowText(w);
    if (!text.empty()) c->texts.push_back(text);
    return TRUE;
}

BoxControls ReadBox(HWND box)
{
    BoxControls c;
    EnumChildWindows(box, CollectControl, (LPARAM)&c);
    return c;
}

// Runs the program and, while it lives, watches for any visible window.
struct QuietRun {
    int exitCode;
    DWORD elapsedMs;
    int windowsSeen;
};
QuietRun RunWatching(const std::string& commandLine, const std::string& folder,
                     const std::vector<std::string>& environment = {})
{
    QuietRun run = {-2, 0, 0};
    DWORD start = GetTickCount();
    wintest::Process p = wintest::StartProcess(commandLine, folder, environment);
    if (!p.handle) return run;
    while (WaitForSingleObject(p.handle, 25) == WAIT_TIMEOUT) {
        run.windowsSeen += (int)wintest::VisibleWindows(p.pid).size();
        if (GetTickCount() - start > 20000) break;
    }
    run.elapsedMs = GetTickCount() - start;
    run.exitCode = wintest::WaitProcess(p, 1000);
    return run;
}

const char kCaption[] = "Uninstall Quonzel";

}  // namespace

TEST(WaitMode, LivesAboutTwoSecondsShowsNothingAndExitsZero)
{
    std::string folder = PrepareProgram("wait");
    QuietRun run = RunWatching(wintest::Quote(folder + "\\uninstall.exe") + " /wait", folder);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_GE(run.elapsedMs, 1900u);
    EXPECT_LT(run.elapsedMs, 10000u);
    EXPECT_EQ(run.windowsSeen, 0);
    wintest::RemoveTree(folder);
}

TEST(WarningMode, ShowsTheInformationBoxWithTheProgramPathAndExitsZero)
{
    std::string folder = PrepareProgram("warning");
    std::string exe = folder + "\\uninstall.exe";
    wintest::Process p = wintest::StartProcess(wintest::Quote(exe) + " /warning", folder);
    ASSERT_NE(p.handle, (HANDLE)NULL);
    HWND box = wintest::WaitForDialog(p.pid, kCaption);
    ASSERT_NE(box, (HWND)NULL) << "no message box with the caption " << kCaption;
    BoxControls c = ReadBox(box);
    ASSERT_EQ(c.texts.size(), 1u);
    EXPECT_EQ(c.texts[0], "Uninstall completed\nYou should delete " + FullPath(exe) + " manually");
    ASSERT_NE(c.icon, (HWND)NULL) << "the box shows an icon";
    EXPECT_EQ(boxicon::ShownIcon(box), "information");
    EXPECT_NE(GetDlgItem(box, IDOK), (HWND)NULL) << "an OK button";
    EXPECT_EQ(GetDlgItem(box, IDCANCEL) != NULL && IsWindowVisible(GetDlgItem(box, IDCANCEL)), false);
    wintest::PressButton(box, IDOK);
    EXPECT_EQ(wintest::WaitProcess(p, 10000), 0);
    wintest::RemoveTree(folder);
}

TEST(WarningMode, WaitThenWarningPausesFirst)
{
    std::string folder = PrepareProgram("waitwarn");
    DWORD start = GetTickCount();
    wintest::Process p = wintest::StartProcess(wintest::Quote(folder + "\\uninstall.exe") + " -wait -warning", folder);
    ASSERT_NE(p.handle, (HANDLE)NULL);
    HWND box = wintest::WaitForDialog(p.pid, kCaption, 15000);
    DWORD shownAfter = GetTickCount() - start;
    ASSERT_NE(box, (HWND)NULL);
    EXPECT_GE(shownAfter, 1900u) << "the box came before the pause ended";
    wintest::PressButton(box, IDOK);
    EXPECT_EQ(wintest::WaitProcess(p, 10000), 0);
    wintest::RemoveTree(folder);
}

// The warning text as the language module or file gives it, or the
// program's own where they do not fit: text = before + the program's full
// path + after, cut to cut bytes where cut is not 0.
struct WarningText {
    const char* name;
    const char* tag;
    const char* moduleFolder;  // nullptr: no language module
    std::string languageFile;  // empty: no uninstall.lng
    const char* caption;
    std::string before, after;
    size_t cut;
};

const std::string kLongFirstLine(450, 'L');

const WarningText kWarningTexts[] = {
    {"TheLanguageModuleTranslatesCaptionAndText", "warnde", "tests/fixtures/langmodule", "", "Quonzel deinstallieren",
     "Deinstallation abgeschlossen\nSie sollten ", " von Hand l\xF6schen", 0},
    {"AHostileModuleFormatIsNotUsedAndNothingCrashes", "warnhostile", "tests/fixtures/hostile", "", kCaption,
     "Uninstall completed\nYou should delete ", " manually", 0},
    // 9f3e75c0: "You should delete %s manually"; b2693380: "Uninstall Quonzel".
    {"AHostileLanguageFileFormatIsNotUsed", "warnlng", nullptr,
     "***messages**\r\n9f3e75c0=\"%s%n%s%x\"\r\nb2693380=\"Quonzel entfernen\"\r\n", "Quonzel entfernen",
     "Uninstall completed\nYou should delete ", " manually", 0},
    // A text longer than its 512-byte buffer (a long translated first line and
    // the path) is cut at the end of the buffer, terminated, and still shown.
    // 29b544f7: "Uninstall completed".
    {"ATextTooLongForItsBufferIsCutNotOverflowed", "warnlong", nullptr,
     "***messages**\r\n29b544f7=\"" + kLongFirstLine + "\"\r\n", kCaption, kLongFirstLine + "\nYou should delete ",
     " manually", 511},
};

class WarningModeText : public ::testing::TestWithParam<WarningText> {};

TEST_P(WarningModeText, ShowsTheTextItShould)
{
    const WarningText& t = GetParam();
    std::string folder = PrepareProgram(t.tag, t.moduleFolder ? t.moduleFolder : "");
    std::string exe = folder + "\\uninstall.exe";
    if (!t.languageFile.empty()) ASSERT_TRUE(wintest::WriteFileBytes(folder + "\\uninstall.lng", t.languageFile));
    wintest::Process p = wintest::StartProcess(wintest::Quote(exe) + " /warning", folder);
    HWND box = wintest::WaitForDialog(p.pid, t.caption);
    ASSERT_NE(box, (HWND)NULL);
    BoxControls c = ReadBox(box);
    ASSERT_EQ(c.texts.size(), 1u);
    std::string whole = t.before + FullPath(exe) + t.after;
    if (t.cut) {
        ASSERT_GT(whole.size(), t.cut);
        EXPECT_EQ(c.texts[0], whole.substr(0, t.cut)) << "cut at the end of the 512-byte text";
    } else {
        EXPECT_EQ(c.texts[0], whole);
    }
    wintest::PressButton(box, IDOK);
    EXPECT_EQ(wintest::WaitProcess(p, 10000), 0);
    wintest::RemoveTree(folder);
}

INSTANTIATE_TEST_SUITE_P(Cases, WarningModeText, ::testing::ValuesIn(kWarningTexts),
                         [](const ::testing::TestParamInfo<WarningText>& i) { return std::string(i.param.name); });

// Lines that hold a word no switch is run nothing: no window, at once, and
// the exit code says the command line was not understood.
TEST(ModeChoice, UnknownWordsAndTrailingSeparatorsRunNothing)
{
    std::string folder = PrepareProgram("nothing");
    std::string exe = wintest::Quote(folder + "\\uninstall.exe");
    for (const char* line : {" /sx", " /clean", " -", " /s /", " C:\\my-files", " /S /quiet", " /SILENT"}) {
        QuietRun run = RunWatching(exe + line, folder);
        EXPECT_EQ(run.exitCode, 1639) << line;
        EXPECT_EQ(run.windowsSeen, 0) << line;
        EXPECT_LT(run.elapsedMs, 15000u) << line;
    }
    wintest::RemoveTree(folder);
}

// With no switch the uninstaller asks first; "-silent" in sfxcmd is no S switch.
TEST(ModeChoice, NoSwitchAsksForConfirmationAndNoLeavesEverything)
{
    std::string folder = PrepareProgram("confirm");
    std::string exe = wintest::Quote(folder + "\\uninstall.exe");
    for (const char* sfxcmd : {"sfxcmd=", "sfxcmd=-silent"}) {
        wintest::Process p = wintest::StartProcess(exe, folder, {sfxcmd});
        HWND box = wintest::WaitForDialog(p.pid, kCaption);
        ASSERT_NE(box, (HWND)NULL) << sfxcmd;
        BoxControls c = ReadBox(box);
        ASSERT_EQ(c.texts.size(), 1u);
        EXPECT_EQ(c.texts[0], "Continue with uninstall Quonzel") << sfxcmd;
        ASSERT_NE(c.icon, (HWND)NULL);
        EXPECT_EQ(boxicon::ShownIcon(box), "question") << "the icon check tells the icons apart";
        wintest::PressButton(box, IDNO);
        EXPECT_EQ(wintest::WaitProcess(p, 10000), 1602) << sfxcmd;
        EXPECT_TRUE(wintest::FileExists(folder + "\\uninstall.exe")) << sfxcmd;
    }
    wintest::RemoveTree(folder);
}

// Silent (S on the line or in sfxcmd): no question; without Uninstall.lst
// in a folder that holds more than the program the uninstaller ends with
// 1603, having changed nothing and shown nothing.
TEST(ModeChoice, TheSSwitchSkipsTheQuestion)
{
    std::string folder = PrepareProgram("silent");
    ASSERT_TRUE(wintest::WriteFileBytes(folder + "\\readme.txt", "an installation's file"));
    std::string exe = wintest::Quote(folder + "\\uninstall.exe");
    struct {
        const char* line;
        const char* sfxcmd;
    } cases[] = {{" /s", "sfxcmd="}, {" -S", "sfxcmd="}, {"", "sfxcmd=-s "}};
    for (auto& c : cases) {
        wintest::Process p = wintest::StartProcess(exe + c.line, folder, {c.sfxcmd});
        EXPECT_EQ(installation::EndWithoutBox(p), "") << c.line << " " << c.sfxcmd;
        EXPECT_EQ(wintest::WaitProcess(p, 10000), 1603);
        EXPECT_TRUE(wintest::FileExists(folder + "\\uninstall.exe"));
    }
    wintest::RemoveTree(folder);
}

// Setup cancelled: no completion dialog, and the uninstaller never runs.
TEST(ModeChoice, CancelledSetupShowsNothingMoreAndExitsZero)
{
    std::string folder = PrepareProgram("cancel");
    wintest::Process p = wintest::StartProcess(wintest::Quote(folder + "\\uninstall.exe") + " /setup", folder);
    HWND setup = wintest::WaitForDialog(p.pid, "Quonzel Setup", 15000);
    ASSERT_NE(setup, (HWND)NULL);
    DWORD_PTR r;
    SendMessageTimeoutA(setup, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r);  // past its initialisation
    PostMessageA(setup, WM_COMMAND, IDCANCEL, 0);
    int others = 0;
    DWORD start = GetTickCount();
    while (WaitForSingleObject(p.handle, 25) == WAIT_TIMEOUT && GetTickCount() - start < 15000)
        for (HWND w : wintest::VisibleWindows(p.pid, "#32770")) others += w != setup;
    EXPECT_EQ(wintest::WaitProcess(p, 1000), 0);
    EXPECT_EQ(others, 0) << "a completion dialog or an uninstall question appeared";
    EXPECT_TRUE(wintest::FileExists(folder + "\\uninstall.exe"));
    wintest::RemoveTree(folder);
}

// The 9x family takes the same road through the warning.
TEST(WarningMode, WorksTheSameOnTheNineXFamily)
{
    std::string folder = PrepareProgram("warn98");
    std::string exe = folder + "\\uninstall.exe";
    wintest::SetWineVersion("uninstall.exe", "win98");
    wintest::Process p = wintest::StartProcess(wintest::Quote(exe) + " -warning", folder);
    HWND box = wintest::WaitForDialog(p.pid, kCaption);
    wintest::ClearWineVersion("uninstall.exe");
    ASSERT_NE(box, (HWND)NULL);
    BoxControls c = ReadBox(box);
    ASSERT_EQ(c.texts.size(), 1u);
    EXPECT_EQ(c.texts[0], "Uninstall completed\nYou should delete " + FullPath(exe) + " manually");
    wintest::PressButton(box, IDOK);
    EXPECT_EQ(wintest::WaitProcess(p, 10000), 0);
    wintest::RemoveTree(folder);
}
