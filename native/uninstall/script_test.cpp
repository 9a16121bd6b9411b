// The self-removal script text and the wininit.ini restart entries.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include "uninstall/restart.h"
#include "uninstall/script.h"

namespace {

std::string NtScript(const char* p, const char* f, const char* ping)
{
    static char buf[24 * 1024];
    memset(buf, 'x', sizeof buf);
    EXPECT_TRUE(BuildNtRemovalScript(buf, sizeof buf, p, f, ping));
    return buf;
}

std::string NinexScript(const char* p, const char* f, const char* b)
{
    static char buf[24 * 1024];
    memset(buf, 'x', sizeof buf);
    EXPECT_TRUE(BuildNinexRemovalScript(buf, sizeof buf, p, f, b));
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

TEST(RemovalScript, NtScriptRetriesTheDeleteAndStartsNothingFromTheFolder)
{
    const char* p = "C:\\Apps\\Quonzel\\uninstall.exe";
    const char* f = "C:\\Apps\\Quonzel";
    const char* ping = "C:\\WINDOWS\\system32\\ping.exe";
    const std::string want = std::string("@echo off\r\nset qzTries=0\r\n:retry\r\n") +
                             "if exist \"C:\\Apps\\Quonzel\\uninstall.exe\\*\" goto done\r\n" +
                             "del \"C:\\Apps\\Quonzel\\uninstall.exe\"\r\n" +
                             "if not exist \"C:\\Apps\\Quonzel\\uninstall.exe\" goto done\r\n" +
                             "set /a qzTries+=1\r\nif %qzTries% geq 20 goto done\r\n" +
                             "\"C:\\WINDOWS\\system32\\ping.exe\" -n 2 127.0.0.1 >nul\r\ngoto retry\r\n" +
                             ":done\r\nrd \"C:\\Apps\\Quonzel\"";
    std::string got = NtScript(p, f, ping);
    EXPECT_EQ(got, want);
    // The program's path appears only as something to delete or test, never as a command.
    for (size_t at = got.find(p); at != std::string::npos; at = got.find(p, at + 1)) {
        size_t lineStart = got.rfind('\n', at);
        std::string head = got.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                                      at - 1 - (lineStart == std::string::npos ? 0 : lineStart + 1));
        EXPECT_TRUE(head == "if exist " || head == "del " || head == "if not exist ") << "'" << head << "'";
    }
}

TEST(RemovalScript, NinexScriptWaitsThroughStart)
{
    const char* p = "C:\\Program Files\\Quonzel\\uninstall.exe";
    const char* f = "C:\\Program Files\\Quonzel";
    const char* b = "C:\\WINDOWS\\TEMP\\Uninstall_Kvx_0000ABCD.Bat";
    std::string want = std::string("@echo off\r\nstart /wait \"") + p + "\" /wait\r\n" + Attempts(p, f) +
                       ":done\r\nif exist \"" + p + "\" \"" + p + "\" /warning\r\ndel \"" + b + "\"";
    std::string got = NinexScript(p, f, b);
    EXPECT_EQ(got, want);
    size_t lines = 1;
    for (char c : got) lines += c == '\n';
    EXPECT_EQ(lines, 20u);
    EXPECT_NE(got.back(), '\n');
}

TEST(RemovalScript, PercentInAPathIsDoubledForTheInterpreter)
{
    for (const std::string& got : {NtScript("C:\\100%\\u.exe", "C:\\100%", "C:\\W\\ping.exe"),
                                   NinexScript("C:\\100%\\u.exe", "C:\\100%", "C:\\T\\Uninstall_Kvx_00000001.Bat")}) {
        EXPECT_NE(got.find("del \"C:\\100%%\\u.exe\"\r\n"), std::string::npos) << got;
        EXPECT_NE(got.find("rd \"C:\\100%%\""), std::string::npos) << got;
        EXPECT_EQ(got.find("100%\\"), std::string::npos) << got;
    }
}

TEST(RemovalScript, LongestPathsFitAndTooSmallBufferIsRefused)
{
    std::string p(1023, 'p'), f(1023, 'f'), b(1023, 'b');
    static char buf[24 * 1024];
    EXPECT_TRUE(BuildNinexRemovalScript(buf, sizeof buf, p.c_str(), f.c_str(), b.c_str()));
    EXPECT_TRUE(BuildNtRemovalScript(buf, sizeof buf, p.c_str(), f.c_str(), b.c_str()));
    for (size_t size : {64u, 300u}) {
        char small[300];
        memset(small, 'x', sizeof small);
        EXPECT_FALSE(BuildNtRemovalScript(small, size, "C:\\a.exe", "C:\\", std::string(200, 'w').c_str()));
        EXPECT_STREQ(small, "");
        memset(small, 'x', sizeof small);
        EXPECT_FALSE(BuildNinexRemovalScript(small, 64, "C:\\a.exe", "C:\\", "C:\\b.bat"));
        EXPECT_STREQ(small, "");
    }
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
