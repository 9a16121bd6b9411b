// The File class as the language file is read through it: by name, shared
// with writers, block by block from positions counted from the start.
#include <gtest/gtest.h>
#include <string>

#include "fileio/file.h"
#include "tests/support/wintest.h"

namespace {

class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = wintest::MakeTempDir("file");
        ASSERT_FALSE(dir.empty());
        path = dir + "\\data.bin";
        std::string bytes;
        for (int i = 0; i < 100; ++i) bytes += (char)('a' + i % 26);
        ASSERT_TRUE(wintest::WriteFileBytes(path, bytes));
    }
    void TearDown() override { wintest::RemoveTree(dir); }

    // True when another handle may open the file with the given sharing now.
    bool OthersMayOpen(DWORD access, DWORD share)
    {
        HANDLE h = CreateFileA(path.c_str(), access, share, NULL, OPEN_EXISTING, 0, NULL);
        if (h == INVALID_HANDLE_VALUE) return false;
        CloseHandle(h);
        return true;
    }

    std::string dir, path;
};

}  // namespace

TEST_F(FileTest, OpeningAMissingFileFailsAndCreatesNothing)
{
    File f;
    std::string missing = dir + "\\missing.bin";
    EXPECT_FALSE(f.OpenForReading(missing.c_str()));
    EXPECT_FALSE(wintest::FileExists(missing));
    std::string inMissingFolder = dir + "\\nofolder\\missing.bin";
    EXPECT_FALSE(f.OpenForReading(inMissingFolder.c_str()));
    EXPECT_EQ(f.OsHandle, INVALID_HANDLE_VALUE);
}

TEST_F(FileTest, ReadsReturnWhatWasThereAndZeroAtTheEnd)
{
    File f;
    ASSERT_TRUE(f.OpenForReading(path.c_str()));
    char buffer[256];
    EXPECT_EQ(f.ReadBlock(buffer, 60), 60);
    EXPECT_EQ(buffer[0], 'a');
    EXPECT_EQ(f.ReadBlock(buffer, 60), 40) << "near the end only what remains";
    EXPECT_EQ(buffer[0], (char)('a' + 60 % 26));
    EXPECT_EQ(f.ReadBlock(buffer, 60), 0);
}

TEST_F(FileTest, AFailedReadIsMinusOne)
{
    File f;
    f.OsHandle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(f.OsHandle, INVALID_HANDLE_VALUE);
    char buffer[16];
    EXPECT_EQ(f.ReadBlock(buffer, 16), -1);
}

TEST_F(FileTest, PositionsCountFromTheStart)
{
    File f;
    ASSERT_TRUE(f.OpenForReading(path.c_str()));
    EXPECT_EQ(f.GetPos(), 0);
    char c;
    ASSERT_EQ(f.ReadBlock(&c, 1), 1);
    EXPECT_EQ(f.GetPos(), 1);
    f.SetPos(65, 0);
    EXPECT_EQ(f.GetPos(), 65);
    ASSERT_EQ(f.ReadBlock(&c, 1), 1);
    EXPECT_EQ(c, (char)('a' + 65 % 26));
    f.SetPos(200, 0);
    EXPECT_EQ(f.ReadBlock(&c, 1), 0) << "past the end there is nothing to read";
}

TEST_F(FileTest, PositionsUseAllSixtyFourBits)
{
    File f;
    ASSERT_TRUE(f.OpenForReading(path.c_str()));
    const long long big = 5LL * 1024 * 1024 * 1024 + 7;
    f.SetPos(big, 0);
    EXPECT_EQ(f.GetPos(), big);
    f.SetPos(0xFFFFFFFFLL, 0);
    EXPECT_EQ(f.GetPos(), 0xFFFFFFFFLL) << "an all-ones low word is a valid position";
    f.SetPos(0, 0);
    char buffer[256];
    EXPECT_EQ(f.ReadBlock(buffer, sizeof buffer), 100) << "seeking past the end does not grow the file";
}

TEST_F(FileTest, AClosedObjectNeitherSeeksNorTellsAPosition)
{
    File f;
    f.SetPos(10, 0);
    EXPECT_EQ(f.OsHandle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(f.GetPos(), -1);
}

TEST_F(FileTest, OpenedForReadingWhileOthersReadAndWrite)
{
    File f;
    ASSERT_TRUE(f.OpenForReading(path.c_str()));
    EXPECT_TRUE(OthersMayOpen(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE));
    EXPECT_TRUE(OthersMayOpen(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
    DWORD written = 0;
    EXPECT_FALSE(WriteFile(f.OsHandle, "Y", 1, &written, NULL)) << "opened for reading only";
    EXPECT_EQ(wintest::ReadFileBytes(path)[0], 'a');
}

TEST_F(FileTest, TheDestructorClosesTheFile)
{
    {
        File f;
        ASSERT_TRUE(f.OpenForReading(path.c_str()));
        EXPECT_FALSE(OthersMayOpen(GENERIC_READ, 0)) << "open: nobody may have it alone";
    }
    EXPECT_TRUE(OthersMayOpen(GENERIC_READ, 0)) << "destroying an open File closes its handle";
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}
