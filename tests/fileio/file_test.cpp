// The File class on real files, pipes and the process's standard input.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "fileio/file.h"
#include "tests/support/wintest.h"
#include "util/helpers.h"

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
        wide.assign(path.begin(), path.end());
    }
    void TearDown() override { wintest::RemoveTree(dir); }

    // True when another handle may open the file for writing now.
    bool OthersMayWrite()
    {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
        if (h == INVALID_HANDLE_VALUE) return false;
        CloseHandle(h);
        return true;
    }

    std::string dir, path;
    std::wstring wide;
};

}  // namespace

TEST_F(FileTest, ConstructedClosedWithTheInitialSettings)
{
    File f;
    EXPECT_EQ(f.OsHandle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(f.StdKind, 0);
    EXPECT_FALSE(f.NotOwned);
    EXPECT_FALSE(f.RemoveOnClose);
    EXPECT_TRUE(f.MayRemove);
    EXPECT_TRUE(f.ReportFailures);
    EXPECT_FALSE(f.NoScanHint);
    EXPECT_FALSE(f.ShareWriting);
    EXPECT_STREQ(f.NameA, "");
    EXPECT_STREQ(f.NameW, L"");
    EXPECT_EQ(f.FailureKind, 0);
    EXPECT_EQ(f.CloseSerial, 0u);
}

TEST_F(FileTest, OpeningAMissingFileOrFolderTellsWhichFailed)
{
    File f;
    std::string missingFile = dir + "\\missing.bin";
    EXPECT_FALSE(f.OpenExisting(missingFile.c_str(), NULL, false, true));
    EXPECT_EQ(f.FailureKind, 1);
    EXPECT_FALSE(wintest::FileExists(missingFile)) << "a file is never created";
    EXPECT_STREQ(f.NameA, "") << "names stay as they were after a failed open";

    std::string missingFolder = dir + "\\nofolder\\missing.bin";
    EXPECT_FALSE(f.OpenExisting(missingFolder.c_str(), NULL, false, true));
    EXPECT_EQ(f.FailureKind, 0);

    EXPECT_TRUE(f.OpenExisting(path.c_str(), NULL, false, true));
    EXPECT_EQ(f.FailureKind, 0);
}

TEST_F(FileTest, NarrowNameOnlyLeavesTheWideNameEmpty)
{
    File f;
    wcscpy(f.NameW, L"stale");
    ASSERT_TRUE(f.OpenExisting(path.c_str(), NULL, false, true));
    EXPECT_STREQ(f.NameA, path.c_str());
    EXPECT_STREQ(f.NameW, L"");
}

TEST_F(FileTest, WideNameIsUsedOnTheNtFamilyOnly)
{
    File f;
    if (IsNtFamily()) {
        ASSERT_TRUE(f.OpenExisting(NULL, wide.c_str(), false, true));
        EXPECT_STREQ(f.NameA, path.c_str()) << "the narrow name is converted from the wide one";
        EXPECT_STREQ(f.NameW, wide.c_str());
        ASSERT_TRUE(f.CloseFile());
        EXPECT_TRUE(f.OpenExisting("C:\\no such folder\\x", wide.c_str(), false, true));
    } else {
        EXPECT_FALSE(f.OpenExisting(NULL, wide.c_str(), false, true));
        EXPECT_FALSE(f.OpenExisting("C:\\no such folder\\x", wide.c_str(), false, true));
        EXPECT_TRUE(f.OpenExisting(path.c_str(), wide.c_str(), false, true)) << "9x takes the narrow name";
        EXPECT_STREQ(f.NameW, wide.c_str());
    }
}

// A real file whose full name is length units long ("\\?\" form), in
// folders below dir; empty when the system cannot make it.
static std::wstring MakeLongNamedFile(const std::string& dir, size_t length)
{
    std::wstring name = L"\\\\?\\" + std::wstring(dir.begin(), dir.end());
    while (name.size() + 1 + 200 + 1 + 10 < length) {
        name += L"\\" + std::wstring(200, L'd');
        if (!CreateDirectoryW(name.c_str(), NULL) && GetLastError() != ERROR_ALREADY_EXISTS) return L"";
    }
    name += L"\\" + std::wstring(length - name.size() - 1, L'f');
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) return L"";
    CloseHandle(h);
    return name;
}

// The kept names name the file to remove: one that would be cut is refused,
// wide or narrow, so that RemoveOnClose can never delete another file.
TEST_F(FileTest, NamesThatDoNotFitAreRefused)
{
    if (!IsNtFamily()) GTEST_SKIP() << "wide names are used on the NT family only";
    std::wstring fits = MakeLongNamedFile(dir, 1023);
    std::wstring tooLong = MakeLongNamedFile(dir, 1024);
    ASSERT_FALSE(fits.empty());
    ASSERT_FALSE(tooLong.empty());
    File f;
    ASSERT_TRUE(f.OpenExisting(NULL, fits.c_str(), false, true));
    EXPECT_STREQ(f.NameW, fits.c_str());
    ASSERT_TRUE(f.CloseFile());

    EXPECT_FALSE(f.OpenExisting(NULL, tooLong.c_str(), false, true));
    EXPECT_EQ(f.OsHandle, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(f.NameW, fits.c_str()) << "names stay as they were after a refused open";
    std::string narrow(tooLong.begin(), tooLong.end());
    EXPECT_FALSE(f.OpenExisting(narrow.c_str(), NULL, false, true));
    EXPECT_FALSE(f.OpenExisting(narrow.c_str(), tooLong.c_str(), false, true));
    EXPECT_EQ(f.OsHandle, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(DeleteFileW(tooLong.c_str()));
    EXPECT_TRUE(DeleteFileW(fits.c_str()));
}

TEST_F(FileTest, ReadsReturnWhatWasThereAndZeroAtTheEnd)
{
    File f;
    ASSERT_TRUE(f.OpenExisting(path.c_str(), NULL, false, true));
    char buffer[256];
    EXPECT_EQ(f.ReadBlock(buffer, 60), 60);
    EXPECT_EQ(buffer[0], 'a');
    EXPECT_EQ(f.ReadBlock(buffer, 60), 40) << "near the end only what remains";
    EXPECT_EQ(buffer[0], (char)('a' + 60 % 26));
    EXPECT_EQ(f.ReadBlock(buffer, 60), 0);
    EXPECT_EQ(f.ReadOnce(buffer, 60), 0);
    EXPECT_EQ(f.FailureKind, 0);
}

TEST_F(FileTest, FailedReadsAreMinusOneAndRemembered)
{
    File f;
    f.OsHandle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(f.OsHandle, INVALID_HANDLE_VALUE);
    char buffer[16];
    EXPECT_EQ(f.ReadOnce(buffer, 16), -1);
    EXPECT_EQ(f.FailureKind, 0) << "a single attempt records nothing";
    EXPECT_EQ(f.ReadBlock(buffer, 16), -1);
    EXPECT_EQ(f.FailureKind, 2);
    f.ReportFailures = false;
    EXPECT_EQ(f.ReadBlock(buffer, 16), -1);
    EXPECT_TRUE(f.CloseFile());

    // A later successful read leaves the failure kind as it was.
    f.ReportFailures = true;
    f.FailureKind = 2;
    f.OsHandle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    EXPECT_EQ(f.ReadBlock(buffer, 16), 16);
    EXPECT_EQ(f.FailureKind, 2);
}

TEST_F(FileTest, SeekingOnAClosedObjectDoesNothing)
{
    File f;
    f.SetPos(10, FILE_BEGIN);
    f.SetPos(-10, FILE_END);
    EXPECT_EQ(f.OsHandle, INVALID_HANDLE_VALUE);
    f.ReportFailures = false;
    EXPECT_EQ(f.GetPos(), -1) << "a position that cannot be asked is -1 without reporting";
    EXPECT_FALSE(f.IsCharOrPipe());
}

TEST_F(FileTest, NegativeOffsetsFromTheEndOrHereBecomeAbsolute)
{
    File f;
    ASSERT_TRUE(f.OpenExisting(path.c_str(), NULL, false, true));
    f.SetPos(-10, FILE_END);
    EXPECT_EQ(f.GetPos(), 90);
    f.SetPos(-30, FILE_CURRENT);
    EXPECT_EQ(f.GetPos(), 60);
    f.SetPos(5, FILE_CURRENT);
    EXPECT_EQ(f.GetPos(), 65);
    char c;
    ASSERT_EQ(f.ReadBlock(&c, 1), 1);
    EXPECT_EQ(c, (char)('a' + 65 % 26));
}

TEST_F(FileTest, PositionsUseAllSixtyFourBits)
{
    File f;
    ASSERT_TRUE(f.OpenExisting(path.c_str(), NULL, false, true));
    const long long big = 5LL * 1024 * 1024 * 1024 + 7;
    f.SetPos(big, FILE_BEGIN);
    EXPECT_EQ(f.GetPos(), big);
    f.SetPos(0xFFFFFFFFLL, FILE_BEGIN);
    EXPECT_EQ(f.GetPos(), 0xFFFFFFFFLL) << "an all-ones low word is a valid position";
    EXPECT_EQ(f.GetSize(), 100) << "seeking past the end does not grow the file";
}

TEST_F(FileTest, GetSizeLeavesThePositionAlone)
{
    File f;
    ASSERT_TRUE(f.OpenExisting(path.c_str(), NULL, false, true));
    f.SetPos(42, FILE_BEGIN);
    EXPECT_EQ(f.GetSize(), 100);
    EXPECT_EQ(f.GetPos(), 42);
}

TEST_F(FileTest, SaveFilePosRestoresUnlessTheFileWasClosed)
{
    File f;
    ASSERT_TRUE(f.OpenExisting(path.c_str(), NULL, false, true));
    f.SetPos(30, FILE_BEGIN);
    {
        SaveFilePos keep(f);
        f.SetPos(70, FILE_BEGIN);
    }
    EXPECT_EQ(f.GetPos(), 30);
    {
        SaveFilePos keep(f);
        EXPECT_TRUE(f.CloseFile());
        ASSERT_TRUE(f.OpenExisting(path.c_str(), NULL, false, true));
        f.SetPos(12, FILE_BEGIN);
    }
    EXPECT_EQ(f.GetPos(), 12) << "a file closed in between keeps its new position";
}

TEST_F(FileTest, CloseCountsEveryCallAndForgetsTheHandle)
{
    File f;
    EXPECT_TRUE(f.CloseFile());
    EXPECT_EQ(f.CloseSerial, 1u);
    ASSERT_TRUE(f.OpenExisting(path.c_str(), NULL, false, false));
    EXPECT_FALSE(OthersMayWrite()) << "not shared: nobody else may write";
    EXPECT_TRUE(f.CloseFile());
    EXPECT_EQ(f.OsHandle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(f.CloseSerial, 2u);
    EXPECT_TRUE(OthersMayWrite());
}

TEST_F(FileTest, SharingFollowsTheFlagAndTheSetting)
{
    {
        File f;
        ASSERT_TRUE(f.OpenExisting(path.c_str(), NULL, false, true));
        EXPECT_TRUE(OthersMayWrite());
    }
    {
        File f;
        f.ShareWriting = true;
        ASSERT_TRUE(f.OpenExisting(path.c_str(), NULL, false, false));
        EXPECT_TRUE(OthersMayWrite());
    }
    {
        File f;
        ASSERT_TRUE(f.OpenExisting(path.c_str(), NULL, true, true));
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(f.OsHandle, "Z", 1, &written, NULL)) << "opened for writing";
    }
    EXPECT_EQ(wintest::ReadFileBytes(path)[0], 'Z');
    {
        File f;
        ASSERT_TRUE(f.OpenExisting(path.c_str(), NULL, false, true));
        DWORD written = 0;
        EXPECT_FALSE(WriteFile(f.OsHandle, "Y", 1, &written, NULL)) << "opened for reading only";
    }
}

TEST_F(FileTest, DestructorClosesOrDeletesAndLeavesForeignHandles)
{
    {
        File f;
        ASSERT_TRUE(f.OpenExisting(path.c_str(), NULL, false, false));
        EXPECT_FALSE(OthersMayWrite());
    }
    EXPECT_TRUE(OthersMayWrite()) << "destroying an open File closes its handle";

    HANDLE foreign = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(foreign, INVALID_HANDLE_VALUE);
    {
        File f;
        f.OsHandle = foreign;
        f.NotOwned = true;
    }
    EXPECT_EQ(GetFileType(foreign), (DWORD)FILE_TYPE_DISK) << "a handle not owned stays open";
    {
        File f;
        f.OsHandle = foreign;
        f.NotOwned = true;
        EXPECT_TRUE(f.CloseFile());
        EXPECT_EQ(f.OsHandle, INVALID_HANDLE_VALUE);
    }
    EXPECT_EQ(GetFileType(foreign), (DWORD)FILE_TYPE_DISK);
    CloseHandle(foreign);

    {
        File f;
        ASSERT_TRUE(f.OpenExisting(path.c_str(), NULL, false, true));
        f.RemoveOnClose = true;
    }
    EXPECT_FALSE(wintest::FileExists(path)) << "RemoveOnClose deletes the file";
}

TEST_F(FileTest, RemoveDeletesUnlessForbidden)
{
    File f;
    ASSERT_TRUE(f.OpenExisting(path.c_str(), NULL, false, true));
    f.MayRemove = false;
    EXPECT_FALSE(f.Remove());
    EXPECT_TRUE(wintest::FileExists(path));
    f.MayRemove = true;
    f.StdKind = 1;
    EXPECT_FALSE(f.Remove()) << "standard input is never removed";
    f.StdKind = 0;
    unsigned serial = f.CloseSerial;
    EXPECT_TRUE(f.Remove());
    EXPECT_EQ(f.CloseSerial, serial + 1) << "closed before deleting";
    EXPECT_FALSE(wintest::FileExists(path));
    EXPECT_FALSE(f.Remove()) << "already gone";
}

TEST_F(FileTest, OpenResetsTheStateSettings)
{
    File f;
    f.RemoveOnClose = true;
    f.NotOwned = true;
    f.StdKind = 1;
    f.MayRemove = false;
    ASSERT_TRUE(f.OpenExisting(path.c_str(), NULL, false, true));
    EXPECT_FALSE(f.RemoveOnClose);
    EXPECT_FALSE(f.NotOwned);
    EXPECT_EQ(f.StdKind, 0);
    EXPECT_FALSE(f.MayRemove) << "the settings made before opening stay";
}

TEST(FileStdInput, ReadsAtMost20000BytesAndEndsAtTheBrokenPipe)
{
    HANDLE readEnd, writeEnd;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, NULL, 65536));
    std::string data(30000, 'q');
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(writeEnd, data.data(), (DWORD)data.size(), &written, NULL));
    ASSERT_EQ(written, 30000u);
    HANDLE oldInput = GetStdHandle(STD_INPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, readEnd);

    {
        File f;
        f.StdKind = 1;
        static char buffer[50000];
        EXPECT_EQ(f.ReadBlock(buffer, sizeof buffer), 20000);
        EXPECT_TRUE(f.IsCharOrPipe());
        EXPECT_EQ(f.ReadBlock(buffer, sizeof buffer), 10000);
        CloseHandle(writeEnd);
        EXPECT_EQ(f.ReadBlock(buffer, sizeof buffer), 0) << "a broken pipe is the end of the input";
        EXPECT_EQ(f.FailureKind, 0);
        EXPECT_TRUE(f.CloseFile());
        EXPECT_EQ(f.StdKind, 0);
        EXPECT_EQ(GetFileType(readEnd), (DWORD)FILE_TYPE_PIPE) << "standard input is not closed";
        EXPECT_EQ(f.OsHandle, INVALID_HANDLE_VALUE) << "and is forgotten";
    }
    EXPECT_EQ(GetFileType(readEnd), (DWORD)FILE_TYPE_PIPE) << "nor closed by the destructor";
    {
        File f;
        f.StdKind = 1;
        char c;
        EXPECT_EQ(f.ReadBlock(&c, 1), 0);
    }
    EXPECT_EQ(GetFileType(readEnd), (DWORD)FILE_TYPE_PIPE) << "a File still reading standard input leaves it open";

    SetStdHandle(STD_INPUT_HANDLE, oldInput);
    CloseHandle(readEnd);
}

TEST(FileStdInput, APipeIsCharOrPipeAndADiskFileIsNot)
{
    HANDLE readEnd, writeEnd;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, NULL, 0));
    File f;
    f.OsHandle = readEnd;
    EXPECT_TRUE(f.IsCharOrPipe());
    EXPECT_TRUE(f.CloseFile());
    CloseHandle(writeEnd);

    std::string dir = wintest::MakeTempDir("disk");
    std::string p = dir + "\\x.txt";
    ASSERT_TRUE(wintest::WriteFileBytes(p, "x"));
    ASSERT_TRUE(f.OpenExisting(p.c_str(), NULL, false, true));
    EXPECT_FALSE(f.IsCharOrPipe());
    EXPECT_TRUE(f.CloseFile());
    wintest::RemoveTree(dir);
}

TEST(FailureReporter, ReportsNothingAndNeverRetries)
{
    FailureReporter& r = TheFailureReporter();
    EXPECT_EQ(&r, &TheFailureReporter()) << "one process-wide instance";
    EXPECT_FALSE(r.AskRetryRead("x"));
    r.OnCloseFailed("x");
    r.OnReadFailed("x");
    r.OnSeekFailed("x");
}

// Started as a child by the test below: exhausted memory ends the process.
// Its top-level filter only stands in for "no debugger attached": it lets the
// exception end the process when it is the non-continuable 8, else exits 99.
static LONG WINAPI LastChanceFilter(EXCEPTION_POINTERS* e)
{
    const EXCEPTION_RECORD* r = e->ExceptionRecord;
    if (r->ExceptionCode == 8 && (r->ExceptionFlags & EXCEPTION_NONCONTINUABLE)) return EXCEPTION_EXECUTE_HANDLER;
    ExitProcess(99);
}

TEST(FailureReporter, DISABLED_OutOfMemoryChild)
{
    SetUnhandledExceptionFilter(LastChanceFilter);
    TheFailureReporter().OnOutOfMemory();
    exit(0);  // not reached
}

TEST(FailureReporter, OutOfMemoryEndsTheProcessAbnormallyWithEight)
{
    char self[1024];
    ASSERT_GT(GetModuleFileNameA(NULL, self, sizeof self), 0u);
    int rc = wintest::RunProcess(wintest::Quote(self) +
                            " --gtest_also_run_disabled_tests --gtest_catch_exceptions=0"
                            " --gtest_filter=FailureReporter.DISABLED_OutOfMemoryChild");
    EXPECT_EQ(rc, 8);
}
