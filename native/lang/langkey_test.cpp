// Keys of the language file and the CRC-32 behind them.
#include <gtest/gtest.h>

#include <string.h>

#include "lang/langkey.h"

// Checks that a text's key is the CRC-32 of a prefix for its kind, the context and the text,
// written as eight lowercase hex digits. Key joins ComputeTextKey and FormatKey so that the tests
// can compare strings. Crc32 is measured against a plain bitwise version, and Crc32Update against
// one call over the whole text.
static std::string Key(const char* text, const char* context, int kind)
{
    char key[9];
    FormatKey(ComputeTextKey(text, context, kind), key);
    return key;
}

TEST(LanguageKey, WorkedKeysMatch)
{
    struct Case {
        int kind;
        const char* context;
        const char* text;
        const char* key;
    } cases[] = {
        {1, "DONEDLG", "Done", "adb98b19"},
        {1, "SETUPDLG", "Select &all", "981282e8"},
        {0, nullptr, "Uninstall completed", "29b544f7"},
        {1, "SETUPDLG", "", "9b889d24"},
        {1, "LTR", "LTR", "50a17ae8"},
    };
    for (const Case& c : cases) EXPECT_EQ(Key(c.text, c.context, c.kind), c.key) << c.text;
}

TEST(LanguageKey, EmptyContextIsNoContext)
{
    EXPECT_EQ(Key("Uninstall completed", "", 0), "29b544f7");
    EXPECT_EQ(Key("Done", "", 1), Key("Done", nullptr, 1));
}

TEST(LanguageKey, KeyIsTheCrcOfPrefixContextAndText)
{
    // Kind 1 puts $ in front and kind 0 puts s, with no separator between the parts: 1 + 7 + 4 =
    // 12 bytes.
    EXPECT_EQ(ComputeTextKey("Done", "DONEDLG", 1), Crc32("$DONEDLGDone", 12));
    EXPECT_EQ(ComputeTextKey("abc", nullptr, 0), Crc32("sabc", 4));
}

TEST(LanguageKey, FormatKeyKeepsLeadingZerosInLowercase)
{
    char key[9];
    FormatKey(0x00ABCDEFu, key);
    EXPECT_STREQ(key, "00abcdef");
    FormatKey(0, key);
    EXPECT_STREQ(key, "00000000");
    FormatKey(0xFFFFFFFFu, key);
    EXPECT_STREQ(key, "ffffffff");
}

// Bit by bit, the definition of the checksum.
static uint32_t BitwiseCrc32(const unsigned char* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in only for a set bit.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

TEST(LanguageKey, TableCrcEqualsBytewiseCrcAtEveryLengthAndAlignment)
{
    // The alignment makes each offset a true misalignment, and the 16 spare bytes cover the
    // furthest read: offset 7 plus length 64 ends at 71.
    alignas(16) unsigned char buffer[64 + 16];
    for (size_t i = 0; i < sizeof buffer; ++i) buffer[i] = (unsigned char)(i * 131 + 7);
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t length = 0; length <= 64; ++length) {
            const unsigned char* p = buffer + offset;
            ASSERT_EQ(Crc32(p, length), BitwiseCrc32(p, length)) << "offset " << offset << " length " << length;
        }
    }
}

TEST(LanguageKey, CrcOfKnownCheckValue)
{
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("", 0), 0u);
}

TEST(LanguageKey, RunningCrcOverPiecesEqualsWholeCrc)
{
    const char* s = "$SETUPDLGSelect &all";
    for (size_t cut = 0; cut <= strlen(s); ++cut) {
        // Crc32Update carries the register before its final inversion, so the start value is all
        // ones and ~ is applied once, after the last piece. The first and last cuts also pass an
        // empty piece.
        uint32_t c = Crc32Update(0xFFFFFFFFu, s, cut);
        c = Crc32Update(c, s + cut, strlen(s) - cut);
        EXPECT_EQ(~c, Crc32(s, strlen(s)));
    }
}
