// The log's lines: UTF-8 from UTF-16, controls kept off the line, cut lines
// marked, the file name. Natively under the sanitizers.
#include <gtest/gtest.h>

#include <string>

#include "util/logtext.h"

namespace {

std::string LineOf(const char16_t* text, size_t length)
{
    LogLine line;
    StartLogLine(line);
    AppendLogUtf16(line, text, length);
    EndLogLine(line);
    return std::string(line.Text, line.Length);
}

TEST(LogText, Utf16BecomesUtf8)
{
    struct Case {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"C:\\Quonzel\\a.dll", "C:\\Quonzel\\a.dll\r\n"},
        {u"\u00e9", "\xc3\xa9\r\n"},                  // outside ASCII, inside cp1252
        {u"\u03a9\u4e2d", "\xce\xa9\xe4\xb8\xad\r\n"},  // outside cp1252
        {u"\U0001F600", "\xf0\x9f\x98\x80\r\n"},      // a surrogate pair is one character
        {std::u16string(1, (char16_t)0xD800) + u"x", "\xef\xbf\xbdx\r\n"},  // a lone high surrogate
        {std::u16string(1, (char16_t)0xDC00), "\xef\xbf\xbd\r\n"},          // a lone low surrogate
        {u"a\r\nb\tc", "a\\x0d\\x0ab\\x09c\r\n"},  // a value cannot break the line
    };
    for (const Case& c : cases) EXPECT_EQ(LineOf(c.in.data(), c.in.size()), c.out);
}

TEST(LogText, NumbersAndBytes)
{
    LogLine line;
    StartLogLine(line);
    AppendLogNumber(line, 0);
    AppendLogText(line, " ");
    AppendLogNumber(line, 4294967295ul);
    AppendLogText(line, " ");
    const unsigned char bytes[] = {0x00, 0x7f, 0xff, 0x10};
    AppendLogHex(line, bytes, sizeof bytes);
    EndLogLine(line);
    EXPECT_EQ(std::string(line.Text, line.Length), "0 4294967295 007fff10\r\n");
}

TEST(LogText, ALineThatDoesNotFitIsCutAndMarked)
{
    LogLine line;
    StartLogLine(line);
    AppendLogText(line, "removed: ");
    std::string longName(kLogLineSize * 2, 'x');
    AppendLogText(line, longName.c_str());
    AppendLogText(line, "tail");  // nothing after the cut
    EndLogLine(line);
    std::string text(line.Text, line.Length);
    ASSERT_LE(text.size(), (size_t)kLogLineSize);
    EXPECT_EQ(text.substr(text.size() - 5), "...\r\n");
    EXPECT_EQ(text.find("tail"), std::string::npos);
    EXPECT_EQ(text.compare(0, 9, "removed: "), 0);

    // A character is never split: a three-byte one that does not fit is left out whole.
    StartLogLine(line);
    AppendLogText(line, std::string(kLogLineSize - 7, 'y').c_str());
    AppendLogCodePoint(line, 0x4e2d);
    EndLogLine(line);
    text.assign(line.Text, line.Length);
    EXPECT_EQ(text, std::string(kLogLineSize - 7, 'y') + "...\r\n");
}

TEST(LogText, FileNameHasDateTimeAndASerialAfterTheFirst)
{
    LogTime t = {2026, 12, 1, 9, 5, 7};
    char name[64];
    ASSERT_TRUE(FormatLogFileName(name, sizeof name, t, 1));
    EXPECT_STREQ(name, "Quonzel uninstall 2026-12-01 09.05.07.log");
    ASSERT_TRUE(FormatLogFileName(name, sizeof name, t, 2));
    EXPECT_STREQ(name, "Quonzel uninstall 2026-12-01 09.05.07 (2).log");
    EXPECT_FALSE(FormatLogFileName(name, 20, t, 1)) << "a name that does not fit is no name";
}

}  // namespace
