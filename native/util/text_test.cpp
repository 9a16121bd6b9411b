// Bounded copies and formats: a text that does not fit is cut, terminated
// and reported.
#include <gtest/gtest.h>
#include <string.h>
#include "util/text.h"

TEST(BoundedText, CopyFitsOrCutsWithTerminator)
{
    char buf[4];
    memset(buf, 'x', sizeof buf);
    EXPECT_TRUE(CopyText(buf, sizeof buf, "abc"));
    EXPECT_STREQ(buf, "abc");
    EXPECT_FALSE(CopyText(buf, sizeof buf, "abcd"));
    EXPECT_STREQ(buf, "abc");
    EXPECT_FALSE(CopyText(buf, 0, "a"));
}

TEST(BoundedText, AppendAndFormatReportCuts)
{
    char buf[8] = "ab";
    EXPECT_TRUE(AppendText(buf, sizeof buf, "cde"));
    EXPECT_STREQ(buf, "abcde");
    EXPECT_FALSE(AppendText(buf, sizeof buf, "fghij"));
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_TRUE(FormatText(buf, sizeof buf, "%s-%d", "x", 42));
    EXPECT_STREQ(buf, "x-42");
    EXPECT_FALSE(FormatText(buf, sizeof buf, "%s", "123456789"));
    EXPECT_STREQ(buf, "1234567");
}

TEST(BoundedText, SingleStringConversionTable)
{
    struct Case { const char* format; bool ok; } cases[] = {
        {"You should delete %s manually", true},
        {"%s", true},
        {"100%% sure: %s", true},
        {"no conversion", false},
        {"%s and %s", false},
        {"%d", false},
        {"%n%s", false},
        {"%.5s", false},
        {"trailing %", false},
        {"%%s", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HasSingleStringConversion(c.format), c.ok) << c.format;
}

TEST(BoundedText, NameFormatSplitsAroundItsOneName)
{
    struct Case { const char* format; bool ok; const char* before; const char* after; } cases[] = {
        {"Cannot set up Quonzel in %s: nothing changed.", true, "Cannot set up Quonzel in ", ": nothing changed."},
        {"%s", true, "", ""},
        {"100%% in %s, 5%%", true, "100% in ", ", 5%"},
        {"%%s is no name: %s", true, "%s is no name: ", ""},
        {"%s and %s", false, "", ""},
        {"%d %s", false, "", ""},
        {"none", false, "", ""},
    };
    for (const Case& c : cases) {
        char before[64], after[64];
        EXPECT_EQ(SplitNameFormat(c.format, before, sizeof before, after, sizeof after), c.ok) << c.format;
        EXPECT_STREQ(before, c.before) << c.format;
        EXPECT_STREQ(after, c.after) << c.format;
    }
    // A part that does not fit is cut, terminated and reported.
    char small[4], after[8];
    EXPECT_FALSE(SplitNameFormat("abcdef%sxy", small, sizeof small, after, sizeof after));
    EXPECT_STREQ(small, "abc");
    EXPECT_FALSE(SplitNameFormat("a%sxyzxyzxyz", small, sizeof small, after, sizeof after));
    EXPECT_STREQ(small, "a");
    EXPECT_STREQ(after, "xyzxyzx");
    EXPECT_FALSE(SplitNameFormat("%s", small, 0, after, sizeof after));
}
