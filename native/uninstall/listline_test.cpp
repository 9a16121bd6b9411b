// Lines of the installation list: whole lines only, and names that stay
// inside the installation folder.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <vector>
#include "util/listline.h"

namespace {

struct Read {
    ListLineKind kind;
    std::string line;
};

std::vector<Read> ReadAll(const std::string& bytes, size_t size)
{
    FILE* f = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    std::vector<Read> out;
    std::vector<char> buf(size + 1, 'x');
    for (;;) {
        ListLineKind k = ReadListLine(f, buf.data(), size);
        if (k == kListEnd) break;
        out.push_back({k, buf.data()});
        EXPECT_LT(out.size(), 100u);
        if (out.size() >= 100) break;
    }
    fclose(f);
    return out;
}

}  // namespace

TEST(ListLine, ReadsLinesWithoutTheirLineEnds)
{
    std::vector<Read> r = ReadAll("a.txt\r\nsub\\b \n\n  lead\nlast", 2048);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].line, "a.txt");
    EXPECT_EQ(r[1].line, "sub\\b ");
    EXPECT_EQ(r[2].line, "");
    EXPECT_EQ(r[3].line, "  lead");
    EXPECT_EQ(r[4].line, "last");
    for (const Read& x : r) EXPECT_EQ(x.kind, kListLineRead);
}

TEST(ListLine, LineLongerThanTheBufferIsSkippedWholeNotSplit)
{
    // With 8 bytes a line holds 7; the long line must not come back as pieces.
    std::vector<Read> r = ReadAll("1234567\n12345678..\\x\nok\n", 8);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].kind, kListLineRead);
    EXPECT_EQ(r[0].line, "1234567");
    EXPECT_EQ(r[1].kind, kListLineSkipped);
    EXPECT_EQ(r[1].line, "");
    EXPECT_EQ(r[2].kind, kListLineRead);
    EXPECT_EQ(r[2].line, "ok");
}

TEST(ListLine, LongLastLineWithoutLineFeedIsSkipped)
{
    std::string longLine(3000, 'a');
    std::vector<Read> r = ReadAll("x\n" + longLine, 2048);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].kind, kListLineSkipped);
}

TEST(ListLine, LineOfExactlyTheBufferSizeMinusOneIsRead)
{
    std::string line(2047, 'b');
    std::vector<Read> r = ReadAll(line + "\n" + line, 2048);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, kListLineRead);
    EXPECT_EQ(r[0].line, line);
    EXPECT_EQ(r[1].kind, kListLineRead);
    EXPECT_EQ(r[1].line, line);
}

TEST(ListLine, LineHoldingAZeroByteIsSkipped)
{
    std::vector<Read> r = ReadAll(std::string("keep.txt\0tail\nnext\n", 19), 2048);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, kListLineSkipped);
    EXPECT_EQ(r[1].line, "next");
}

TEST(ListLine, NamesThatLeaveTheFolderAreRefused)
{
    const char* outside[] = {
        "..\\outside.txt", "C:\\victim.txt", "C:victim.txt", "\\victim.txt", "/victim.txt",
        "sub\\..\\..\\x", "\\\\server\\share\\x", "//server/share/x", "sub/../../x", "..",
        "sub\\..", "a\\...\\b", "a\\.. \\b", "a\\ ..\\b", "file.txt:stream", "\\\\?\\C:\\x", "",
    };
    for (const char* name : outside) EXPECT_FALSE(IsNameInsideFolder(name, nullptr)) << name;
}

TEST(ListLine, RelativeNamesInsideTheFolderAreTaken)
{
    const char* inside[] = {
        "a.txt", "sub\\b.txt", "sub/b.txt", " lead.txt", ".hidden", "sub\\.\\c", "a..b", "x.",
        "name..", "sub\\deeper\\", "Quonzel.exe",
    };
    for (const char* name : inside) EXPECT_TRUE(IsNameInsideFolder(name, nullptr)) << name;
}


// A double-byte code page like 932: lead bytes 0x81-0x9F and 0xE0-0xFC.
static const bool* DoubleByteLeads()
{
    static bool lead[256];
    for (int b = 0; b < 256; ++b) lead[b] = (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
    return lead;
}

TEST(ListLine, NamesWindowsReadsAsTheFolderOrAboveAreRefused)
{
    const char* refused[] = {
        ".", ".\\", "./.", " ", ". \\ .", "sub\\..", "x\\. .", "...", "a*.txt", "a?.txt", "a<b", "a>b", "a\"b",
        "tab\there", "\x01" "ctl",
    };
    for (const char* name : refused) EXPECT_FALSE(IsNameInsideFolder(name, nullptr)) << name;
    // Where a lead byte forms no character, Windows may drop it.
    const char* refusedDbcs[] = {"..\x81", ".\x81.", "\x81", "sub\\..\x81", ". \x81 .", "..\x81 ", "a\x81",
                                 "\x9c/x", "..\x83\\x"};
    for (const char* name : refusedDbcs) EXPECT_FALSE(IsNameInsideFolder(name, DoubleByteLeads())) << name;
}

TEST(ListLine, DoubleByteNamesAreTakenAsTheirCharacters)
{
    // 0x93FA 0x967B is a two-character name; in a single-byte code page
    // 0x81 is a character of its own.
    const char* inside[] = {"\x93\xfa\x96\x7b\\x.txt", "..\x93\xfa", "\x81\x81..", "\x83\x81.txt", "\x83\\x"};
    for (const char* name : inside) EXPECT_TRUE(IsNameInsideFolder(name, DoubleByteLeads())) << name;
    EXPECT_TRUE(IsNameInsideFolder("..\x81", nullptr));
    EXPECT_TRUE(IsNameInsideFolder("\x81", nullptr));
    // 0x815C has a backslash as its trail byte; the check splits there all
    // the same: stricter, never looser.
    EXPECT_FALSE(IsNameInsideFolder("\x81\\..\\x", DoubleByteLeads()));
}

TEST(ListLine, CarriageReturnLineFeedAndBothEndALine)
{
    const struct {
        const char* bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\rb\rc", {"a", "b", "c"}},
        {"a\nb\nc\n", {"a", "b", "c"}},
        {"a\r\nb\r\nc\r\n", {"a", "b", "c"}},
        {"a\r\rb", {"a", "", "b"}},          // two ends: an empty line between
        {"a\n\rb", {"a", "", "b"}},          // LF CR is two ends, not one
        {"a\r\n\r\nb\r", {"a", "", "b"}},
        {"x\r", {"x"}},
    };
    for (const auto& c : cases) {
        std::vector<Read> r = ReadAll(c.bytes, 2048);
        std::vector<std::string> got;
        for (const Read& x : r) {
            EXPECT_EQ(x.kind, kListLineRead);
            got.push_back(x.line);
        }
        EXPECT_EQ(got, c.lines) << c.bytes;
    }
}

TEST(ListLine, ByteOrderMarkIsSkippedOnlyWhenWhole)
{
    const struct {
        std::string bytes;
        bool mark;
        std::string firstLine;
    } cases[] = {
        {"\xEF\xBB\xBF" "a.txt\r\nb", true, "a.txt"},
        {"\xEF\xBB" "a.txt", false, "\xEF\xBB" "a.txt"},
        {"\xEF" "a", false, "\xEF" "a"},
        {"a.txt", false, "a.txt"},
        {"", false, ""},
        {"\xEF\xBB\xBF", true, ""},
    };
    for (const auto& c : cases) {
        FILE* f = tmpfile();
        fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        rewind(f);
        EXPECT_EQ(SkipByteOrderMark(f), c.mark) << c.bytes;
        char line[64] = "unchanged";
        (void)ReadListLine(f, line, sizeof line);
        EXPECT_EQ(std::string(line), c.firstLine) << c.bytes;
        fclose(f);
    }
}
