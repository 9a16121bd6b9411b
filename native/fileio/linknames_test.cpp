// The names of a file as Windows lists them through its handle
// (FileHardLinkInformation): a read-only file with several names is
// cleared only when every name lies in a folder the removal has checked.
// Wine 8 does not list names at all, so the buffers are built here as
// Windows fills them.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>
#include "fileio/linknames.h"

namespace {

struct Name {
    long long folder;
    std::u16string name;
};

void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = (unsigned char)(v >> (8 * i));
}

// FILE_LINKS_INFORMATION as Windows fills it: the bytes needed, the count,
// then each FILE_LINK_ENTRY_INFORMATION (next offset, padding, the folder's
// id, the name's length in characters, the name) aligned to 8 bytes.
std::vector<unsigned char> Links(const std::vector<Name>& names)
{
    std::vector<unsigned char> b(8, 0);
    size_t previous = 0;
    for (size_t n = 0; n < names.size(); ++n) {
        size_t at = (b.size() + 7) / 8 * 8;
        b.resize(at + 20 + names[n].name.size() * 2, 0);
        if (n > 0) Put32(b, previous, (uint32_t)(at - previous));
        uint64_t id;
        memcpy(&id, &names[n].folder, sizeof id);
        for (int i = 0; i < 8; ++i) b[at + 8 + i] = (unsigned char)(id >> (8 * i));
        Put32(b, at + 16, (uint32_t)names[n].name.size());
        for (size_t c = 0; c < names[n].name.size(); ++c) {
            b[at + 20 + 2 * c] = (unsigned char)names[n].name[c];
            b[at + 21 + 2 * c] = (unsigned char)(names[n].name[c] >> 8);
        }
        previous = at;
    }
    Put32(b, 0, (uint32_t)b.size());
    Put32(b, 4, (uint32_t)names.size());
    return b;
}

const long long kRoot = 0x500000000001LL, kSub = 0x20000000002aLL, kOutside = 0x7777LL;
const long long kChecked[] = {kRoot, kSub};

bool AllIn(const std::vector<unsigned char>& b, size_t size)
{
    return AreAllNamesInFolders(b.data(), size, kChecked, 2);
}

TEST(LinkNames, EveryNameInACheckedFolder)
{
    std::vector<unsigned char> b = Links({{kRoot, u"a.txt"}, {kSub, u"b.txt"}, {kRoot, u"third name.txt"}});
    EXPECT_TRUE(AllIn(b, b.size()));
    // The buffer the caller gave may be larger than the bytes needed.
    b.resize(b.size() + 100, 0xcc);
    EXPECT_TRUE(AllIn(b, b.size()));
}

TEST(LinkNames, ANameElsewhereKeepsTheFile)
{
    std::vector<unsigned char> b = Links({{kRoot, u"a.txt"}, {kOutside, u"victim.txt"}});
    EXPECT_FALSE(AllIn(b, b.size()));
    b = Links({{kOutside, u"victim.txt"}, {kRoot, u"a.txt"}});
    EXPECT_FALSE(AllIn(b, b.size()));
    EXPECT_FALSE(AreAllNamesInFolders(b.data(), b.size(), kChecked, 0));
}

TEST(LinkNames, AListThatDidNotFitIsNoAnswer)
{
    std::vector<unsigned char> b = Links({{kRoot, u"a.txt"}, {kRoot, u"b.txt"}});
    // Windows reports the size it needs and as many entries as fitted.
    std::vector<unsigned char> cut(b.begin(), b.begin() + 32);
    Put32(cut, 4, 1);
    Put32(cut, 8, 0);
    EXPECT_FALSE(AllIn(cut, cut.size()));
    EXPECT_FALSE(AllIn(b, b.size() - 1));
    EXPECT_FALSE(AllIn(b, 4));
}

TEST(LinkNames, MalformedListsAreNoAnswer)
{
    const std::vector<unsigned char> good = Links({{kRoot, u"a.txt"}, {kRoot, u"b.txt"}});
    ASSERT_TRUE(AllIn(good, good.size()));
    std::vector<unsigned char> b = good;
    Put32(b, 4, 0);  // no entries
    EXPECT_FALSE(AllIn(b, b.size()));
    b = good;
    Put32(b, 4, 3);  // more entries than there are
    EXPECT_FALSE(AllIn(b, b.size()));
    b = good;
    Put32(b, 8, 0);  // the chain ends before the count
    EXPECT_FALSE(AllIn(b, b.size()));
    b = good;
    Put32(b, 8, 0x7ffffff8);  // an offset beyond the buffer
    EXPECT_FALSE(AllIn(b, b.size()));
    b = good;
    Put32(b, 8 + 16, 0x40000000);  // a name longer than the buffer
    EXPECT_FALSE(AllIn(b, b.size()));
    b = good;
    Put32(b, 0, 4);  // fewer bytes needed than the header
    EXPECT_FALSE(AllIn(b, b.size()));
}

}  // namespace
