// Loading uninstall.lng from disk: locating, the marker search in blocks,
// the 64 KB body, lookups and the text direction, on real files.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "lang/language.h"
#include "tests/support/langfiles.h"
#include "tests/support/wintest.h"

namespace {

// Bytes built by a test are written to a private temporary folder, loaded into the global
// TheLanguage, and then judged only through HasLanguageFile, TranslateText and IsRightToLeft.
// Because that global outlives a test, what a load leaves behind is visible to whatever runs next.
// A load of a missing or unrecognised file has to leave nothing loaded, and TearDown relies on
// this to reset the state before it removes the folder.
class LanguageFile : public ::testing::Test {
protected:
    void SetUp() override { dir = wintest::MakeTempDir("langfile"); }
    void TearDown() override
    {
        LoadLanguageFile(TheLanguage, (dir + "\\none.lng").c_str());
        wintest::RemoveTree(dir);
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = dir + "\\" + name;
        // EXPECT rather than ASSERT: gtest's fatal assertions return without a value, so they do
        // not compile in a function returning a string.
        EXPECT_TRUE(wintest::WriteFileBytes(path, bytes));
        return path;
    }
    static std::string Translate(const char* text, const char* context, int kind)
    {
        char out[1024];
        TranslateText(out, sizeof out, text, context, kind);
        return out;
    }
    std::string dir;
};

TEST_F(LanguageFile, FileTable)
{
    for (const langfiles::Case& c : langfiles::FileCases()) {
        // The cases share one file name, so each write replaces the previous file, and each load
        // must replace the previous result, including going back to "not recognised".
        LoadLanguageFile(TheLanguage, Write("case.lng", c.file).c_str());
        EXPECT_EQ(HasLanguageFile(), c.recognised) << c.name;
        EXPECT_EQ(Translate(c.text, c.context, c.kind), c.expected) << c.name;
        EXPECT_FALSE(IsRightToLeft()) << c.name;
    }
}

// Japanese characters whose second byte is 0x5C (能 94 5C, 表 95 5C): on a
// system of code page 932 the file is read by its characters, so the byte
// starts no escape; elsewhere the bytes are read one by one, as ever.
TEST_F(LanguageFile, JapaneseSecondBytesAreNoEscapes)
{
    const char* locale = getenv("LANG");  // the ja_JP variant's, which Wine passes on
    if (locale && strncmp(locale, "ja_JP", 5) == 0) ASSERT_EQ(GetACP(), 932u);
    const bool japanese = GetACP() == 932;
    const struct {
        const char* value;  // between the quotes
        const char* on932;
        const char* elsewhere;
    } cases[] = {
        {"\x94\x5C", "\x94\x5C", "\x94"},
        {"\x95\x5C\x8E\xA6", "\x95\x5C\x8E\xA6", "\x95\x5C\x8E\xA6"},
        {"\x94\x5C\\\"", "\x94\x5C\"", "\x94\\\""},  // either way an escaped quote before the closing one
        {"\x94\x5C\\n\x95\x5C", "\x94\x5C\n\x95\x5C", "\x94\\n\x95"},
    };
    for (const auto& c : cases) {
        std::string file = langfiles::Marker() + "\r\nadb98b19=\"" + c.value + "\"\r\n29b544f7=\"next\"\r\n";
        LoadLanguageFile(TheLanguage, Write("ja.lng", file).c_str());
        EXPECT_EQ(Translate("Done", "DONEDLG", 1), japanese ? c.on932 : c.elsewhere) << c.value;
        EXPECT_EQ(Translate("Uninstall completed", nullptr, 0), "next") << c.value;
    }
}

TEST_F(LanguageFile, MissingFileLoadsNothing)
{
    LoadLanguageFile(TheLanguage, (dir + "\\absent.lng").c_str());
    EXPECT_FALSE(HasLanguageFile());
    EXPECT_EQ(Translate("Done", "DONEDLG", 1), "Done");
    LoadLanguageFile(TheLanguage, (dir + "\\no folder\\uninstall.lng").c_str());
    EXPECT_FALSE(HasLanguageFile());
}

TEST_F(LanguageFile, GermanFixtureTranslatesMessagesAndDialogTexts)
{
    std::string german = wintest::ReadFileBytes(wintest::SourcePath("tests/lang/fixtures/uninstall.lng"));
    ASSERT_FALSE(german.empty());
    LoadLanguageFile(TheLanguage, Write("uninstall.lng", german).c_str());
    ASSERT_TRUE(HasLanguageFile());
    EXPECT_EQ(Translate("Uninstall completed", nullptr, 0), "Deinstallation beendet");
    // Expected texts are single-byte strings, F6 being o-umlaut. A hex escape takes in as many hex
    // digits as follow; here it ends at the "s".
    EXPECT_EQ(Translate("You should delete %s manually", nullptr, 0), "Bitte l\xF6schen Sie %s von Hand");
    EXPECT_EQ(Translate("Done", "DONEDLG", 1), "Fertig");
    EXPECT_EQ(Translate("Select &all", "SETUPDLG", 1), "&Alle ausw\xE4hlen");
    EXPECT_EQ(Translate("Thank you for using Quonzel !", "DONEDLG", 1), "Danke, dass Sie \"Quonzel\" verwenden!");
    // The same English text in another dialog, or as a message, has another key.
    EXPECT_EQ(Translate("Done", "SETUPDLG", 1), "Done");
    EXPECT_EQ(Translate("Done", nullptr, 0), "Done");
    EXPECT_FALSE(IsRightToLeft());
}

TEST_F(LanguageFile, NameWithoutBackslashIsLookedForBesideTheProgram)
{
    char exe[1024];
    ASSERT_GT(GetModuleFileNameA(NULL, exe, sizeof exe), 0u);
    std::string name = "langtest-" + std::to_string(GetCurrentProcessId()) + ".lng";
    std::string beside = exe;
    // Cutting after the last backslash keeps the backslash itself: "C:\\t\\a.exe" gives "C:\\t\\".
    // The process id in the name keeps two simultaneous runs of the tests apart.
    beside = beside.substr(0, beside.rfind('\\') + 1) + name;
    ASSERT_TRUE(wintest::WriteFileBytes(
        beside, langfiles::Marker() + "\r\n" + langfiles::Entry("Done", "DONEDLG", 1, "Beside") + "\r\n"));
    // A file of that name in the current folder is not the one taken.
    char cwd[1024];
    GetCurrentDirectoryA(sizeof cwd, cwd);
    SetCurrentDirectoryA(dir.c_str());
    Write(name, langfiles::Marker() + "\r\n" + langfiles::Entry("Done", "DONEDLG", 1, "Current") + "\r\n");
    LoadLanguageFile(TheLanguage, name.c_str());
    // Windows refuses to remove a folder that is a process's current one, so this has to happen
    // before TearDown.
    SetCurrentDirectoryA(cwd);
    // This file lies outside the temporary folder, so TearDown would not remove it. The lookup
    // below then works from what was loaded, as the file is already gone.
    DeleteFileA(beside.c_str());
    EXPECT_TRUE(HasLanguageFile());
    EXPECT_EQ(Translate("Done", "DONEDLG", 1), "Beside");
}

TEST_F(LanguageFile, PathTooLongLoadsNothing)
{
    std::string longName = std::string(1100, 'a') + ".lng";
    // Without a backslash the 1104-character name takes the "beside the program" route; the second
    // load gives a full path, so both routes must cope with the length.
    LoadLanguageFile(TheLanguage, longName.c_str());
    EXPECT_FALSE(HasLanguageFile());
    LoadLanguageFile(TheLanguage, (dir + "\\" + longName).c_str());
    EXPECT_FALSE(HasLanguageFile());
}

TEST_F(LanguageFile, FileOpenForWritingElsewhereIsRead)
{
    std::string path =
        Write("shared.lng", langfiles::Marker() + "\r\n" + langfiles::Entry("Done", "DONEDLG", 1, "Fertig") + "\r\n");
    // While this handle has write access, another open succeeds only if it shares writing too. A
    // loader that offered just FILE_SHARE_READ would get a sharing violation here.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, 0, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LoadLanguageFile(TheLanguage, path.c_str());
    CloseHandle(h);
    EXPECT_EQ(Translate("Done", "DONEDLG", 1), "Fertig");
}

TEST_F(LanguageFile, FileIsClosedAfterLoading)
{
    std::string path =
        Write("closed.lng", langfiles::Marker() + "\r\n" + langfiles::Entry("Done", "DONEDLG", 1, "Fertig") + "\r\n");
    LoadLanguageFile(TheLanguage, path.c_str());
    // Deleting fails while a handle opened without FILE_SHARE_DELETE remains, so success shows
    // that the loader kept no such handle. The second file checks the same for the path where no
    // marker is found.
    EXPECT_TRUE(DeleteFileA(path.c_str()));
    std::string none = Write("nomarker.lng", "nothing here, but long enough to be searched\r\n");
    LoadLanguageFile(TheLanguage, none.c_str());
    EXPECT_TRUE(DeleteFileA(none.c_str()));
}

TEST_F(LanguageFile, DirectionEntryAsksForRightToLeft)
{
    struct Case {
        const char* value;
        bool rtl;
    } cases[] = {{"RTL", true}, {"rtl", false}, {"RTL ", false}, {"LTR", false}, {"", false}};
    for (const Case& c : cases) {
        LoadLanguageFile(TheLanguage,
                         Write("dir.lng", langfiles::Marker() + "\r\n50a17ae8=\"" + c.value + "\"\r\n").c_str());
        EXPECT_EQ(IsRightToLeft(), c.rtl) << c.value;
    }
    LoadLanguageFile(TheLanguage, (dir + "\\absent.lng").c_str());
    EXPECT_FALSE(IsRightToLeft());
}

// Messages of 512, scaling entries of 520 and dialog texts of 1024 bytes.
TEST_F(LanguageFile, ValueLongerThanTheCallersBufferIsCutToFit)
{
    std::string value(3000, 'w');
    LoadLanguageFile(TheLanguage, Write("long.lng", langfiles::Marker() + "\r\n" +
                                                        langfiles::Entry("Done", "DONEDLG", 1, value) + "\r\n")
                                      .c_str());
    for (size_t size : {512u, 520u, 1024u}) {
        // The 32 extra bytes detect writes past the given size. For 512, the text takes 511
        // characters, the terminator sits at index 511, and bytes 512 to 543 must still be "#".
        std::string buffer(size + 32, '#');
        TranslateText(&buffer[0], size, "Done", "DONEDLG", 1);
        EXPECT_EQ(strlen(buffer.c_str()), size - 1);
        EXPECT_EQ(buffer.substr(size), std::string(32, '#'));
    }
}

TEST_F(LanguageFile, WithoutFileTheTextIsCopiedInPlaceAndCut)
{
    LoadLanguageFile(TheLanguage, (dir + "\\absent.lng").c_str());
    char same[16] = "Done";
    // Source and destination are the same array, so the copy must tolerate complete overlap.
    TranslateText(same, sizeof same, same, "DONEDLG", 1);
    EXPECT_STREQ(same, "Done");
    std::string buffer(16 + 8, '#');
    TranslateText(&buffer[0], 16, "a text longer than sixteen", nullptr, 0);
    // Fifteen characters and the terminator fill the 16 bytes; the eight after them stay "#".
    EXPECT_STREQ(buffer.c_str(), "a text longer t");
    EXPECT_EQ(buffer.substr(16), std::string(8, '#'));
}

}  // namespace

// Started as a child by the test below.
// Its top-level filter only stands in for "no debugger attached": it lets the
// exception end the process when it is the non-continuable 8, else exits 99.
static LONG WINAPI LastChanceFilter(EXCEPTION_POINTERS* e)
{
    const EXCEPTION_RECORD* r = e->ExceptionRecord;
    if (r->ExceptionCode == 8 && (r->ExceptionFlags & EXCEPTION_NONCONTINUABLE)) return EXCEPTION_EXECUTE_HANDLER;
    ExitProcess(99);
}

// Once a file was loaded, a language's arrays that find no memory end the
// process.
TEST(LackOfMemory, DISABLED_ArrayChild)
{
    SetUnhandledExceptionFilter(LastChanceFilter);
    LoadLanguageFile(TheLanguage, "C:\\no such folder\\uninstall.lng");
    ArrayOutOfMemory();
    exit(0);  // not reached
}

TEST(LackOfMemory, ALanguagesArraysEndTheProcessWithEight)
{
    char self[1024];
    ASSERT_GT(GetModuleFileNameA(NULL, self, sizeof self), 0u);
    int rc = wintest::RunProcess(wintest::Quote(self) +
                                 " --gtest_also_run_disabled_tests --gtest_catch_exceptions=0"
                                 " --gtest_filter=LackOfMemory.DISABLED_ArrayChild");
    EXPECT_EQ(rc, 8);
}
