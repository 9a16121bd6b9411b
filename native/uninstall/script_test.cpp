// The self-removal script text and the wininit.ini restart entries.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include "uninstall/script.h"

namespace {

std::string Script(const char* p, const char* f, const char* b, bool nt)
{
    static char buf[24 * 1024];
    memset(buf, 'x', sizeof buf);
    EXPECT_TRUE(BuildRemovalScript(buf, sizeof buf, p, f, b, nt));
    return buf;
}

std::string Attempts(const std::string& p, const std::string& f)
{
    std::string block = "del \"" + p + "\"\r\nrd \"" + f + "\"\r\nif not exist \"" + p + "\" goto done\r\n";
    return block + block + block + block + block;
}

std::string AddEntry(const std::string& text, const char* name)
{
    char out[4096];
    size_t n = 0;
    EXPECT_TRUE(AddRenameEntry(text.data(), text.size(), name, out, sizeof out, &n));
    EXPECT_EQ(n, strlen(out));
    return std::string(out, n);
}

}  // namespace

TEST(RemovalScript, NtScriptIsNineteenQuotedLinesWithoutFinalLineEnd)
{
    const char* p = "C:\\Apps\\Quonzel\\uninstall.exe";
    const char* f = "C:\\Apps\\Quonzel";
    const char* b = "C:\\Temp\\Uninstall_Kvx.Bat";
    std::string want = std::string("\"") + p + "\" /wait\r\n" + Attempts(p, f) + ":done\r\nif exist \"" + p +
                       "\" \"" + p + "\" /warning\r\ndel \"" + b + "\"";
    std::string got = Script(p, f, b, true);
    EXPECT_EQ(got, want);
    size_t lines = 1;
    for (char c : got) lines += c == '\n';
    EXPECT_EQ(lines, 19u);
    EXPECT_NE(got.back(), '\n');
}

TEST(RemovalScript, NinexScriptWaitsThroughStart)
{
    const char* p = "C:\\Program Files\\Quonzel\\uninstall.exe";
    const char* f = "C:\\Program Files\\Quonzel";
    const char* b = "C:\\WINDOWS\\TEMP\\Uninstall_Kvx.Bat";
    std::string want = std::string("start /wait \"") + p + "\" /wait\r\n" + Attempts(p, f) +
                       ":done\r\nif exist \"" + p + "\" \"" + p + "\" /warning\r\ndel \"" + b + "\"";
    EXPECT_EQ(Script(p, f, b, false), want);
}

TEST(RemovalScript, PercentInAPathIsDoubledForTheInterpreter)
{
    std::string got = Script("C:\\100%\\u.exe", "C:\\100%", "C:\\T\\Uninstall_Kvx.Bat", true);
    EXPECT_EQ(got.substr(0, 24), "\"C:\\100%%\\u.exe\" /wait\r\n");
    EXPECT_NE(got.find("rd \"C:\\100%%\"\r\n"), std::string::npos);
    EXPECT_EQ(got.find("100%\\"), std::string::npos);
}

TEST(RemovalScript, LongestPathsFitAndTooSmallBufferIsRefused)
{
    std::string p(1023, 'p'), f(1023, 'f'), b(1023, 'b');
    static char buf[24 * 1024];
    EXPECT_TRUE(BuildRemovalScript(buf, sizeof buf, p.c_str(), f.c_str(), b.c_str(), false));
    char small[64];
    memset(small, 'x', sizeof small);
    EXPECT_FALSE(BuildRemovalScript(small, sizeof small, "C:\\a.exe", "C:\\", "C:\\b.bat", true));
    EXPECT_STREQ(small, "");
}

TEST(WininitRename, NewFileGetsSectionWithOneLine)
{
    EXPECT_EQ(AddEntry("", "C:\\A~1\\X.DLL"), "[Rename]\r\nNUL=C:\\A~1\\X.DLL\r\n");
}

TEST(WininitRename, EverySchedulingKeepsItsOwnLine)
{
    std::string text = AddEntry("", "C:\\ONE.TMP");
    text = AddEntry(text, "C:\\TWO.TMP");
    text = AddEntry(text, "C:\\THREE");
    EXPECT_EQ(text, "[Rename]\r\nNUL=C:\\ONE.TMP\r\nNUL=C:\\TWO.TMP\r\nNUL=C:\\THREE\r\n");
}

TEST(WininitRename, LineGoesToTheEndOfTheExistingSectionOnly)
{
    std::string text = "[Other]\r\nNUL=keep\r\n[rename]\r\nNUL=C:\\OLD\r\nC:\\NEW=C:\\SRC\r\n\r\n[Last]\r\nx=1";
    EXPECT_EQ(AddEntry(text, "C:\\ADD"),
              "[Other]\r\nNUL=keep\r\n[rename]\r\nNUL=C:\\OLD\r\nC:\\NEW=C:\\SRC\r\nNUL=C:\\ADD\r\n\r\n[Last]\r\nx=1");
}

// The profile functions read the first section of a name: a later
// [Rename] section is not where the line goes.
TEST(WininitRename, LineJoinsTheFirstOfTwoSections)
{
    std::string text = "[Rename]\r\nNUL=C:\\A\r\n[Other]\r\nx=1\r\n[Rename]\r\nNUL=C:\\B\r\n";
    EXPECT_EQ(AddEntry(text, "C:\\ADD"),
              "[Rename]\r\nNUL=C:\\A\r\nNUL=C:\\ADD\r\n[Other]\r\nx=1\r\n[Rename]\r\nNUL=C:\\B\r\n");
}

TEST(WininitRename, TextWithoutFinalLineEndAndWithoutSection)
{
    EXPECT_EQ(AddEntry("[Other]\r\nx=1", "C:\\F"), "[Other]\r\nx=1\r\n[Rename]\r\nNUL=C:\\F\r\n");
    EXPECT_EQ(AddEntry("[Rename]", "C:\\F"), "[Rename]\r\nNUL=C:\\F\r\n");
}

TEST(WininitRename, TooSmallOutputIsRefused)
{
    char out[16];
    size_t n = 0;
    EXPECT_FALSE(AddRenameEntry("", 0, "C:\\A\\LONG.TMP", out, sizeof out, &n));
}
