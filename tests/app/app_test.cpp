// The pieces of the main routine, in this process: the switch table built
// for Windows, sfxcmd, the start-up resources and the warning text.
#include <gtest/gtest.h>
#include <string.h>
#include <string>

#include "app/runmodes.h"
#include "lang/language.h"
#include "lang/messages.h"
#include "res/resource.h"
#include "tests/app/switch_cases.h"
#include "tests/support/wintest.h"

#include "tests/app/switch_table.inc"

namespace {

HMODULE Self() { return GetModuleHandleA(NULL); }

std::string SelfPath()
{
    char self[1024];
    GetModuleFileNameA(NULL, self, sizeof self);
    return self;
}

std::string Lower(std::string s)
{
    for (char& c : s) c = (char)tolower((unsigned char)c);
    return s;
}

std::string ModulePath(HMODULE m)
{
    char path[1024] = "";
    GetModuleFileNameA(m, path, sizeof path);
    return path;
}

std::string SystemFolder()
{
    char path[1024] = "";
    GetSystemDirectoryA(path, sizeof path);
    return path;
}

}  // namespace

// The run's one silent flag: S in the installer's variable or on the line.
TEST(Sfxcmd, SilentOnlyForAnSFollowedByNoLetter)
{
    struct {
        const char* value;  // NULL: not set
        const char* line;
        bool silent;
    } cases[] = {
        {"-s ", "", true},     {"-silent", "", false},   {"/S", "", true},          {"-s1", "", true},
        {"x-sx", "", false},   {"", "", false},          {"-sx -s", "", true},      {NULL, "", false},
        {NULL, "/s", true},    {"-silent", "-S", true},  {"-s", "/setup", true},    {NULL, "/sx", false},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(SetEnvironmentVariableA("sfxcmd", c.value));
        EXPECT_EQ(ReadRunSwitches(c.line).Silent, c.silent) << "[" << (c.value ? c.value : "unset") << "] " << c.line;
    }
    SetEnvironmentVariableA("sfxcmd", NULL);
}

TEST(Sfxcmd, AValueOfAnyLengthIsReadWhole)
{
    for (size_t length : {1022u, 1023u, 1024u, 1025u, 5000u, 32000u}) {
        std::string value(length - 2, 'x');
        value += "-s";
        ASSERT_TRUE(SetEnvironmentVariableA("sfxcmd", value.c_str()));
        EXPECT_TRUE(ReadRunSwitches("").Silent) << "length " << length;
        value.back() = 'x';
        ASSERT_TRUE(SetEnvironmentVariableA("sfxcmd", value.c_str()));
        EXPECT_FALSE(ReadRunSwitches("").Silent) << "length " << length;
    }
    SetEnvironmentVariableA("sfxcmd", NULL);
}

// Reading does nothing; main performs the waits afterwards.
TEST(PerformActions, WaitPausesTwoSecondsOnlyWhenPerformed)
{
    DWORD start = GetTickCount();
    RunFlags flags = ReadRunSwitches("/wait");
    EXPECT_LT(GetTickCount() - start, 1000u) << "the reading paused";
    start = GetTickCount();
    PerformActions(flags);
    DWORD elapsed = GetTickCount() - start;
    EXPECT_GE(elapsed, 1900u);
    EXPECT_LT(elapsed, 5000u);
}

TEST(StartUp, RichEditComesFromTheSystemFolder)
{
    HMODULE richEdit = LoadRichEditLibrary();
    ASSERT_NE(richEdit, (HMODULE)NULL);
    EXPECT_EQ(Lower(ModulePath(richEdit)), Lower(SystemFolder() + "\\riched32.dll"));
    WNDCLASSA wc;
    EXPECT_TRUE(GetClassInfoA(NULL, "RICHEDIT", &wc)) << "the setup dialog's rich edit class exists";
    FreeLibrary(richEdit);
}

// Started by the test below from a folder that holds a planted riched32.dll.
TEST(StartUp, DISABLED_PlantedRichEditChild)
{
    HMODULE richEdit = LoadRichEditLibrary();
    if (!richEdit) exit(2);
    exit(Lower(ModulePath(richEdit)) == Lower(SystemFolder() + "\\riched32.dll") ? 0 : 1);
}

TEST(StartUp, ARichEditBesideTheProgramIsNotLoaded)
{
    std::string folder = wintest::MakeTempDir("planted");
    std::string exe = folder + "\\app_test.exe";
    ASSERT_TRUE(wintest::CopyFileTo(SelfPath(), exe));
    ASSERT_TRUE(
        wintest::CopyFileTo(wintest::BuildPath("tests/fixtures/langmodule/kvxlng.dll"), folder + "\\riched32.dll"));
    EXPECT_EQ(wintest::RunProcess(wintest::Quote(exe) + " --gtest_also_run_disabled_tests"
                                              " --gtest_filter=StartUp.DISABLED_PlantedRichEditChild",
                             folder),
              0);
    wintest::RemoveTree(folder);
}

// What the completion dialog's closing line is drawn in, measured in a
// screen DC: the face the system chose for the font (Wine has no MS Sans
// Serif and draws another face, rounding its height) against the font's own
// record of what it asks for.
TEST(StartUp, BoldFontDrawsTwelvePixelBoldUprightText)
{
    HFONT font = CreateBoldFont();
    ASSERT_NE(font, (HFONT)NULL);
    LOGFONTA asked;
    ASSERT_EQ(GetObjectA(font, sizeof asked, &asked), (int)sizeof asked);
    HDC dc = GetDC(NULL);
    ASSERT_NE(dc, (HDC)NULL);
    ASSERT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96) << "the test's display is at 96 DPI";
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    SIZE bold = {0, 0};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "Thank you", 9, &bold));
    SelectObject(dc, old);
    DeleteObject(font);

    LOGFONTA regularFace = {};
    regularFace.lfHeight = -12;
    regularFace.lfWeight = FW_NORMAL;
    strcpy(regularFace.lfFaceName, "MS Sans Serif");
    HFONT regular = CreateFontIndirectA(&regularFace);
    old = SelectObject(dc, regular);
    SIZE normal = {0, 0};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "Thank you", 9, &normal));
    SelectObject(dc, old);
    DeleteObject(regular);
    ReleaseDC(NULL, dc);

    EXPECT_EQ(asked.lfHeight, -12) << "the characters' height, not the cell's";
    EXPECT_STREQ(asked.lfFaceName, "MS Sans Serif");
    EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 12, 1) << "the characters' height in pixels";
    EXPECT_GE(tm.tmWeight, FW_BOLD);
    EXPECT_GT(bold.cx, normal.cx) << "bold strokes are wider than the regular face's";
    EXPECT_FALSE(tm.tmItalic);
    EXPECT_FALSE(tm.tmUnderlined);
    EXPECT_FALSE(tm.tmStruckOut);
    EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
}

namespace {

class WarningText : public ::testing::Test {
protected:
    void SetUp() override { folder = wintest::MakeTempDir("warning"); }
    void TearDown() override
    {
        FreeLanguageModule(TheLanguageModule);
        if (HasLanguageFile()) LoadLanguageFile(TheLanguage, (folder + "\\none.lng").c_str());
        wintest::RemoveTree(folder);
    }
    void UseModule(const std::string& moduleFolder)
    {
        LoadLanguageModule(TheLanguageModule, Self(), (moduleFolder + "\\").c_str());
    }
    void UseLanguageFile(const std::string& entries)
    {
        std::string lng = folder + "\\uninstall.lng";
        ASSERT_TRUE(wintest::WriteFileBytes(lng, "***messages**\r\n" + entries));
        LoadLanguageFile(TheLanguage, lng.c_str());
        ASSERT_TRUE(HasLanguageFile());
    }
    std::string Compose(const std::string& path, bool* fits = NULL)
    {
        char text[512];
        memset(text, 'z', sizeof text);
        bool ok = ComposeWarningText(text, sizeof text, path.c_str());
        if (fits) *fits = ok;
        EXPECT_NE(memchr(text, 0, sizeof text), (void*)NULL) << "always terminated";
        return text;
    }
    std::string folder;
};

const char kPath[] = "C:\\Program Files\\Quonzel\\uninstall.exe";

}  // namespace

TEST_F(WarningText, EnglishWithTheProgramPath)
{
    UseModule(folder);
    bool fits = false;
    EXPECT_EQ(Compose(kPath, &fits), std::string("Uninstall completed\nYou should delete ") + kPath + " manually");
    EXPECT_TRUE(fits);
}

TEST_F(WarningText, TranslatedByTheLanguageModule)
{
    UseModule(wintest::BuildPath("tests/fixtures/langmodule"));
    ASSERT_TRUE(TheLanguageModule.Loaded);
    EXPECT_EQ(Compose(kPath), std::string("Deinstallation abgeschlossen\nSie sollten ") + kPath + " von Hand l\xF6schen");
}

TEST_F(WarningText, AHostileTranslatedFormatGivesWayToTheEnglishOne)
{
    UseModule(wintest::BuildPath("tests/fixtures/hostile"));
    ASSERT_TRUE(TheLanguageModule.Loaded);
    ASSERT_STREQ(LoadMessage(IDS_DELETE_MANUALLY), "%s %s %n %x");
    EXPECT_EQ(Compose(kPath), std::string("Uninstall completed\nYou should delete ") + kPath + " manually");
}

TEST_F(WarningText, LanguageFileFormatsAreCheckedToo)
{
    // 9f3e75c0 is the key of "You should delete %s manually", 29b544f7 of "Uninstall completed".
    UseLanguageFile("29b544f7=\"Fertig\"\r\n9f3e75c0=\"%n%s%s\"\r\n");
    EXPECT_EQ(Compose(kPath), std::string("Fertig\nYou should delete ") + kPath + " manually");
    UseLanguageFile("9f3e75c0=\"100%% sicher: %s entfernen\"\r\n");
    EXPECT_EQ(Compose(kPath), std::string("Uninstall completed\n100% sicher: ") + kPath + " entfernen");
}

TEST_F(WarningText, ALongPathIsCutAtTheEndOfTheBuffer)
{
    UseModule(folder);
    std::string path = "C:\\" + std::string(1016, 'p') + ".exe";
    ASSERT_EQ(path.size(), 1023u);
    bool fits = true;
    std::string text = Compose(path, &fits);
    EXPECT_FALSE(fits);
    EXPECT_EQ(text.size(), 511u);
    std::string head = "Uninstall completed\nYou should delete C:\\ppp";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.back(), 'p');
}
