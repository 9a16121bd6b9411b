// Deleting whole key trees, on the NT road (repeated passes) and on the 9x
// road (one call), against Wine's real registry.
#include <gtest/gtest.h>

#include "registry/registry.h"
#include "tests/registry/scratch.h"
#include "tests/support/wintest.h"

namespace {


void MakeKey(HKEY root, const std::string& key)
{
    wintest::WriteString(root, key, "v", key);
}

// A tree `depth` levels below `key` with `width` subkeys per key; returns the keys made.
int MakeTree(HKEY root, const std::string& key, int depth, int width)
{
    MakeKey(root, key);
    int made = 1;
    if (depth == 0) return made;
    for (int i = 0; i < width; ++i) made += MakeTree(root, key + "\\S" + std::to_string(i), depth - 1, width);
    return made;
}

class TreeDeletion : public ::testing::Test {
protected:
    ScratchRoots scratch{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

}  // namespace

TEST_F(TreeDeletion, TheRoadFollowsThePlatform)
{
    OSVERSIONINFOA v;
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExA(&v));
    EXPECT_EQ(v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS, wintest::Is9xUnderTest());
}

TEST_F(TreeDeletion, ADeepWideTreeIsGoneAndItsSiblingsStay)
{
    int keys = MakeTree(HKEY_CLASSES_ROOT, "Quonzel.ZIP", 4, 3);
    MakeTree(HKEY_CLASSES_ROOT, "Quonzel.ZIP2", 1, 2);
    MakeKey(HKEY_CLASSES_ROOT, "Quonzel");
    DeleteRegTree(HKEY_CLASSES_ROOT, "Quonzel.ZIP");
    EXPECT_FALSE(wintest::KeyExists(HKEY_CLASSES_ROOT, "Quonzel.ZIP"));
    EXPECT_TRUE(wintest::KeyExists(HKEY_CLASSES_ROOT, "Quonzel.ZIP2\\S1"));
    EXPECT_TRUE(wintest::KeyExists(HKEY_CLASSES_ROOT, "Quonzel"));
    // On the 9x road Wine's one RegDeleteKeyA call takes only the first
    // subkey of each key (it does not reset its name length); the passes
    // then take the rest.
    EXPECT_GE(LastTreeDeletionPasses(), wintest::Is9xUnderTest() ? 1 : 2);
    EXPECT_LE(LastTreeDeletionPasses(), keys + 1);
}

TEST_F(TreeDeletion, OnThe9xRoadOneCallTakesAChainWithoutPasses)
{
    MakeKey(HKEY_CLASSES_ROOT, "Chain\\A\\B\\C");
    DeleteRegTree(HKEY_CLASSES_ROOT, "Chain");
    EXPECT_FALSE(wintest::KeyExists(HKEY_CLASSES_ROOT, "Chain"));
    // NT: C, then B, A and Chain in one pass each; the last pass finds nothing.
    EXPECT_EQ(LastTreeDeletionPasses(), wintest::Is9xUnderTest() ? 0 : 2);
}

TEST_F(TreeDeletion, KeyWithThreeSubkeysTakesThreePasses)
{
    for (const char* sub : {"K\\A", "K\\B", "K\\C"}) MakeKey(HKEY_CLASSES_ROOT, sub);
    DeleteRegTree(HKEY_CLASSES_ROOT, "K");
    EXPECT_FALSE(wintest::KeyExists(HKEY_CLASSES_ROOT, "K"));
    // Pass 1 takes A and C, pass 2 B and K, pass 3 finds nothing.
    if (!wintest::Is9xUnderTest()) EXPECT_EQ(LastTreeDeletionPasses(), 3);
}

TEST_F(TreeDeletion, KeyWithoutSubkeysTakesTwoPassesAndAMissingKeyOne)
{
    MakeKey(HKEY_CLASSES_ROOT, "Leaf");
    DeleteRegTree(HKEY_CLASSES_ROOT, "Leaf");
    EXPECT_FALSE(wintest::KeyExists(HKEY_CLASSES_ROOT, "Leaf"));
    EXPECT_EQ(LastTreeDeletionPasses(), wintest::Is9xUnderTest() ? 0 : 2);

    DeleteRegTree(HKEY_CLASSES_ROOT, "Missing");
    EXPECT_EQ(LastTreeDeletionPasses(), 1);
}

TEST_F(TreeDeletion, ALongSubkeyNameEndsTheWalkOfItsParent)
{
    if (wintest::Is9xUnderTest()) GTEST_SKIP() << "the 9x road deletes the tree in one call and never enumerates";
    // Enumerated in name order: A, B, then the long name.
    const std::string longName = "M" + std::string(199, 'm');  // 200 characters: no room for the terminator
    MakeTree(HKEY_CLASSES_ROOT, "K\\A", 2, 2);
    MakeKey(HKEY_CLASSES_ROOT, "K\\B");
    MakeKey(HKEY_CLASSES_ROOT, "K\\" + longName + "\\Inner");
    DeleteRegTree(HKEY_CLASSES_ROOT, "K");
    EXPECT_FALSE(wintest::KeyExists(HKEY_CLASSES_ROOT, "K\\A"));
    EXPECT_FALSE(wintest::KeyExists(HKEY_CLASSES_ROOT, "K\\B"));
    EXPECT_TRUE(wintest::KeyExists(HKEY_CLASSES_ROOT, "K\\" + longName + "\\Inner"));
    EXPECT_EQ(wintest::SubkeyNames(HKEY_CLASSES_ROOT, "K"), std::vector<std::string>{longName});

    // First in order, it stops the walk before anything is reached.
    const std::string first = "0" + std::string(199, 'x');
    MakeKey(HKEY_CLASSES_ROOT, "L\\" + first);
    MakeKey(HKEY_CLASSES_ROOT, "L\\Z");
    DeleteRegTree(HKEY_CLASSES_ROOT, "L");
    EXPECT_TRUE(wintest::KeyExists(HKEY_CLASSES_ROOT, "L\\Z"));
    EXPECT_EQ(LastTreeDeletionPasses(), 1);

    // 199 characters still fit.
    const std::string fits(199, 'f');
    MakeKey(HKEY_CLASSES_ROOT, "N\\" + fits + "\\Inner");
    DeleteRegTree(HKEY_CLASSES_ROOT, "N");
    EXPECT_FALSE(wintest::KeyExists(HKEY_CLASSES_ROOT, "N"));
}

// Creates each level relative to the one above: Wine's ANSI registry calls
// take names of at most 260 characters.
static bool MakeKeyByLevels(HKEY root, const std::vector<std::string>& levels)
{
    HKEY parent = root;
    for (const std::string& level : levels) {
        HKEY k;
        LONG r = RegCreateKeyExA(parent, level.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k, NULL);
        if (parent != root) RegCloseKey(parent);
        if (r != ERROR_SUCCESS) return false;
        parent = k;
    }
    if (parent != root) RegCloseKey(parent);
    return true;
}

TEST_F(TreeDeletion, FullNamesLongerThanTheSystemTakesAreLeftAlone)
{
    if (wintest::Is9xUnderTest()) GTEST_SKIP() << "the 9x road deletes the tree in one call and never enumerates";
    // 236 + 1 + 199 + 1 + 199 characters: more than the 512-byte full name
    // holds, and more than Wine accepts in one call.
    const std::string top(236, 't');
    const std::string mid(199, 'm');
    const std::string deep(199, 'd');
    ASSERT_TRUE(MakeKeyByLevels(HKEY_CLASSES_ROOT, {top, mid, deep}));
    ASSERT_TRUE(MakeKeyByLevels(HKEY_CLASSES_ROOT, {top, "Other"}));
    DeleteRegTree(HKEY_CLASSES_ROOT, top.c_str());
    EXPECT_FALSE(wintest::KeyExists(HKEY_CLASSES_ROOT, top + "\\Other"));
    EXPECT_EQ(wintest::SubkeyNames(HKEY_CLASSES_ROOT, top), std::vector<std::string>{mid});
    HKEY k;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, top.c_str(), 0, KEY_READ, &k), 0);
    HKEY m;
    ASSERT_EQ(RegOpenKeyExA(k, mid.c_str(), 0, KEY_READ, &m), 0);
    EXPECT_TRUE(wintest::KeyExists(m, deep));
    RegCloseKey(m);
    RegCloseKey(k);
    wintest::DeleteTree(HKEY_CLASSES_ROOT, top);
}

TEST_F(TreeDeletion, AnEmptyNameDeletesNothing)
{
    MakeKey(HKEY_CLASSES_ROOT, "Quonzel.ZIP\\shell");
    MakeKey(HKEY_LOCAL_MACHINE, "Software\\Quonzel");
    const std::string before = wintest::DumpTree(HKEY_CLASSES_ROOT, "") + wintest::DumpTree(HKEY_LOCAL_MACHINE, "");
    DeleteRegTree(HKEY_CLASSES_ROOT, "");
    DeleteRegTree(HKEY_LOCAL_MACHINE, "");
    EXPECT_EQ(wintest::DumpTree(HKEY_CLASSES_ROOT, "") + wintest::DumpTree(HKEY_LOCAL_MACHINE, ""), before);
    EXPECT_TRUE(wintest::KeyExists(HKEY_CLASSES_ROOT, "Quonzel.ZIP\\shell"));
}

TEST_F(TreeDeletion, EmptyPerUserNameRemovesTheWholeProductKey)
{
    MakeTree(HKEY_CURRENT_USER, "Software\\Quonzel", 3, 3);
    MakeKey(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\MenuItems");
    MakeKey(HKEY_CURRENT_USER, "Software\\QuonzelOther\\Keep");
    DeleteRegTree(HKEY_CURRENT_USER, "");
    EXPECT_FALSE(wintest::KeyExists(HKEY_CURRENT_USER, "Software\\Quonzel"));
    EXPECT_TRUE(wintest::KeyExists(HKEY_CURRENT_USER, "Software\\QuonzelOther\\Keep"));
    EXPECT_TRUE(wintest::KeyExists(HKEY_CURRENT_USER, "Software"));
}

TEST_F(TreeDeletion, PerUserNamesAreMappedAndTooLongNamesRefused)
{
    MakeTree(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup", 2, 2);
    MakeKey(HKEY_CURRENT_USER, "Software\\Quonzel\\Keep");
    DeleteRegTree(HKEY_CURRENT_USER, "Setup");
    EXPECT_FALSE(wintest::KeyExists(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup"));
    EXPECT_TRUE(wintest::KeyExists(HKEY_CURRENT_USER, "Software\\Quonzel\\Keep"));

    const std::string longName(237, 'k');
    MakeKey(HKEY_CLASSES_ROOT, longName + "\\Sub");
    DeleteRegTree(HKEY_CLASSES_ROOT, longName.c_str());
    EXPECT_TRUE(wintest::KeyExists(HKEY_CLASSES_ROOT, longName + "\\Sub"));
    const std::string fits(236, 'k');
    MakeKey(HKEY_CLASSES_ROOT, fits + "\\Sub");
    DeleteRegTree(HKEY_CLASSES_ROOT, fits.c_str());
    EXPECT_FALSE(wintest::KeyExists(HKEY_CLASSES_ROOT, fits));
}

TEST_F(TreeDeletion, KeysThatCannotBeOpenedStayAndTheRestGoes)
{
    if (wintest::Is9xUnderTest()) GTEST_SKIP() << "on the 9x road one call decides for the whole tree";
    MakeKey(HKEY_CLASSES_ROOT, "K\\A\\Closed\\Inner");
    MakeKey(HKEY_CLASSES_ROOT, "K\\A\\Open");
    MakeKey(HKEY_CLASSES_ROOT, "K\\B");
    {
        // Its subkeys cannot be listed, so it cannot be emptied.
        LockedKey closed(HKEY_CLASSES_ROOT, "K\\A\\Closed", KEY_QUERY_VALUE);
        ASSERT_TRUE(closed.ok());
        DeleteRegTree(HKEY_CLASSES_ROOT, "K");
        EXPECT_FALSE(wintest::KeyExists(HKEY_CLASSES_ROOT, "K\\A\\Open"));
        EXPECT_FALSE(wintest::KeyExists(HKEY_CLASSES_ROOT, "K\\B"));
        EXPECT_TRUE(wintest::KeyExists(HKEY_CLASSES_ROOT, "K\\A\\Closed"));
        EXPECT_EQ(wintest::SubkeyNames(HKEY_CLASSES_ROOT, "K"), std::vector<std::string>{"A"});
    }
    DeleteRegTree(HKEY_CLASSES_ROOT, "K");
    EXPECT_FALSE(wintest::KeyExists(HKEY_CLASSES_ROOT, "K"));
}
