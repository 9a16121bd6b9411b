// The language file's body and lookup, on files held in memory.
#include <gtest/gtest.h>

#include <string.h>

#include "lang/langbody.h"
#include "lang/memsource.h"
#include "tests/support/langfiles.h"

// Loads language files from strings into a fresh LanguageResources and checks the text that
// TranslateWith then copies out. Load wraps the string in a MemorySource for LoadBodyFrom; a few
// tests call AllocateBody, PrepareBody or ProcessBody directly to reach one step alone.
// FailingSource takes the place of MemorySource to make a chosen read fail. Where no body or no
// entry is found, the expected result is the English text, cut to the buffer.
static bool Load(LanguageResources& object, const std::string& file)
{
    MemorySource source(file.data(), file.size());
    return LoadBodyFrom(object, source);
}

TEST(LanguageBody, FileTable)
{
    for (const langfiles::Case& c : langfiles::FileCases()) {
        LanguageResources object;
        bool loaded = Load(object, c.file);
        EXPECT_EQ(loaded, c.recognised) << c.name;
        EXPECT_EQ(object.Text != nullptr, c.recognised) << c.name;
        char out[1024];
        TranslateWith(object, out, sizeof out, c.text, c.context, c.kind);
        EXPECT_EQ(std::string(out), c.expected) << c.name;
    }
}

TEST(LanguageBody, BodyStartsAtTheMarker)
{
    LanguageResources object;
    ASSERT_TRUE(Load(object, langfiles::Filler(100) + langfiles::Marker() + "abc"));
    EXPECT_STREQ(object.Text, "***messages**abc");
    // The marker has 13 bytes and abc has 3, which makes 16; the 100 bytes of filler before the
    // marker are not counted.
    EXPECT_EQ(object.TextLength, 16);
}

TEST(LanguageBody, WithoutBodyTheTextIsCopied)
{
    LanguageResources object;
    char out[16];
    TranslateWith(object, out, sizeof out, "Done", "DONEDLG", 1);
    EXPECT_STREQ(out, "Done");
}

TEST(LanguageBody, TranslatesInPlace)
{
    LanguageResources object;
    ASSERT_TRUE(Load(object, langfiles::Marker() + "\n" + langfiles::Entry("Done", "DONEDLG", 1, "Fertig") + "\n"));
    char buffer[512] = "Done";
    // The English text and the destination are the same array, so the text must have been used for
    // the lookup before the translation overwrites it.
    TranslateWith(object, buffer, sizeof buffer, buffer, "DONEDLG", 1);
    EXPECT_STREQ(buffer, "Fertig");
}

TEST(LanguageBody, ProcessingTurnsBreaksIntoFormFeedsAndStopsAtNul)
{
    char text[64];
    const char raw[] = "a\r\nb\\n\\x\\\\\\t\0zz";
    memcpy(text, raw, sizeof raw);
    int n = ProcessBody(text, (int)sizeof raw - 1);
    EXPECT_EQ(std::string(text, n), std::string("a\f\fb\n\\x\\\t"));
    EXPECT_EQ(text[n], 0);
}

TEST(LanguageBody, FailedReadLeavesAnEmptyBody)
{
    LanguageResources object;
    ASSERT_TRUE(AllocateBody(object));
    // A count of -1 is what a failed read returns.
    PrepareBody(object, -1);
    EXPECT_EQ(object.TextLength, 0);
    EXPECT_STREQ(object.Text, "");
    char out[16];
    TranslateWith(object, out, sizeof out, "Done", "DONEDLG", 1);
    EXPECT_STREQ(out, "Done");
}

TEST(LanguageBody, LineIndexIsSortedAndSkipsTheFirstAndLastLines)
{
    LanguageResources object;
    ASSERT_TRUE(Load(object, langfiles::Marker() + "\nzzzzzzzz=\"1\"\naaaaaaaa=\"2\"\n\nmmmmmmmm=\"3\"\nshort\n"));
    // The file has the marker line, three entries, a blank line and the line "short"; just the
    // three entries are indexed.
    ASSERT_EQ(object.LineIndex.ItemCount, 3);
    EXPECT_EQ(std::string(object.Text + object.LineIndex.Items[0], 8), "aaaaaaaa");
    EXPECT_EQ(std::string(object.Text + object.LineIndex.Items[1], 8), "mmmmmmmm");
    EXPECT_EQ(std::string(object.Text + object.LineIndex.Items[2], 8), "zzzzzzzz");
}

// The three destinations of the program, with guard bytes behind each.
TEST(LanguageBody, ValueLongerThanTheBufferIsCutToFit)
{
    for (size_t size : {512u, 520u, 1024u}) {
        for (size_t length : {size - 2, size - 1, size, size + 1, (size_t)5000, (size_t)60000}) {
            std::string value(length, 'v');
            value[0] = 'A';
            LanguageResources object;
            ASSERT_TRUE(
                Load(object, langfiles::Marker() + "\r\n" + langfiles::Entry("Done", "DONEDLG", 1, value) + "\r\n"));
            std::vector<char> buffer(size + 64, '#');
            TranslateWith(object, buffer.data(), size, "Done", "DONEDLG", 1);
            // With a buffer of 512, a value of 511 bytes fits whole; from 512 bytes on, 511 are
            // kept and the last place holds the NUL.
            size_t want = length < size ? length : size - 1;
            EXPECT_EQ(strlen(buffer.data()), want) << size << " " << length;
            EXPECT_EQ(std::string(buffer.data(), want), value.substr(0, want));
            for (size_t i = size; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << size << " " << length;
        }
    }
}

TEST(LanguageBody, EnglishTextLongerThanTheBufferIsCutToo)
{
    LanguageResources object;
    std::string text(700, 't');
    std::vector<char> buffer(512 + 16, '#');
    TranslateWith(object, buffer.data(), 512, text.c_str(), nullptr, 0);
    EXPECT_EQ(strlen(buffer.data()), 511u);
    for (size_t i = 512; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#');
}

TEST(LanguageBody, DirectionEntry)
{
    LanguageResources object;
    ASSERT_TRUE(Load(object, langfiles::Marker() + "\r\n50a17ae8=\"RTL\"\r\n"));
    char out[1024];
    TranslateWith(object, out, sizeof out, "LTR", "LTR", 1);
    EXPECT_STREQ(out, "RTL");
}

TEST(LanguageBody, ArrayGrowsByAQuarterAndThirtyTwo)
{
    Array<int> a;
    std::vector<int> capacities;
    for (int i = 0; i < 1059; ++i) {
        int before = a.Capacity;
        a.Append(i);
        if (a.Capacity != before) capacities.push_back(a.Capacity);
    }
    // Each step adds a quarter, rounded down, and 32: 0 gives 32, 32 gives 32 + 8 + 32 = 72, and
    // 822 gives 822 + 205 + 32 = 1059.
    EXPECT_EQ(capacities, (std::vector<int>{32, 72, 122, 184, 262, 359, 480, 632, 822, 1059}));
    for (int i = 0; i < 1059; ++i) ASSERT_EQ(a.Items[i], i);
    a.Grow(5000);
    EXPECT_EQ(a.ItemCount, 6059);
    // A quarter and 32 would give 1355, too few for 1059 + 5000 items, so the capacity becomes
    // exactly what is needed.
    EXPECT_EQ(a.Capacity, 6059);
}

// A file whose reads fail from a given read on, as a disk error would.
struct FailingSource {
    MemorySource inner;
    int readsLeft;
    long long GetPos() { return inner.GetPos(); }
    // The counter keeps falling below zero, so once one read has failed the later ones fail too.
    int ReadBlock(void* buffer, int count) { return readsLeft-- > 0 ? inner.ReadBlock(buffer, count) : -1; }
    void SetPos(long long offset, int method) { inner.SetPos(offset, method); }
};

TEST(LanguageBody, FailedReadsDuringTheSearchLoadNothing)
{
    // The filler puts the marker beyond the one read that succeeds, so the failure comes while the
    // marker is still being searched for.
    std::string file =
        langfiles::Filler(20000) + langfiles::Marker() + "\n" + langfiles::Entry("Done", "DONEDLG", 1, "Fertig") + "\n";
    FailingSource source = {MemorySource(file.data(), file.size()), 1};
    LanguageResources object;
    EXPECT_FALSE(LoadBodyFrom(object, source));
    EXPECT_EQ(object.Text, nullptr);
}

TEST(LanguageBody, FailedBodyReadLeavesAnEmptyLoadedBody)
{
    std::string file = langfiles::Marker() + "\n" + langfiles::Entry("Done", "DONEDLG", 1, "Fertig") + "\n";
    // Here the one good read finds the marker and the read of the body fails: the load succeeds,
    // but with an empty text.
    FailingSource source = {MemorySource(file.data(), file.size()), 1};
    LanguageResources object;
    EXPECT_TRUE(LoadBodyFrom(object, source));
    ASSERT_NE(object.Text, nullptr);
    EXPECT_EQ(object.TextLength, 0);
    char out[16];
    TranslateWith(object, out, sizeof out, "Done", "DONEDLG", 1);
    EXPECT_STREQ(out, "Done");
}
