// The test setup itself: each run has the Windows it was asked for.
#include <gtest/gtest.h>
#include "tests/support/wintest.h"

// Compares what Windows reports to this process with the architecture and version named by the
// wintest helpers, then runs a copied recorder program and checks its log.
static BOOL RunsUnderWow64()
{
    BOOL wow = FALSE;
    typedef BOOL(WINAPI * Fn)(HANDLE, PBOOL);
    Fn fn = (Fn)(void*)GetProcAddress(GetModuleHandleA("kernel32"), "IsWow64Process");
    // Where the export is missing, wow stays FALSE, which reads as 32-bit Windows.
    if (fn) fn(GetCurrentProcess(), &wow);
    return wow;
}

TEST(Harness, PrefixHasTheRequestedArchitecture)
{
    EXPECT_EQ(RunsUnderWow64() != 0, wintest::ArchUnderTest() == "win64");
}

TEST(Harness, WineReportsTheRequestedVersion)
{
    OSVERSIONINFOA v;
    // GetVersionExA fails unless the size is set first.
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExA(&v));
    std::string want = wintest::WinVersionUnderTest();
    if (want == "win98") {
        EXPECT_EQ(v.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_WINDOWS);
        // Minor 10 separates Windows 98 (4.10) from 95 (4.0) and Me (4.90).
        EXPECT_EQ(v.dwMinorVersion, 10u);
    } else if (want == "nt40") {
        EXPECT_EQ(v.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_NT);
        EXPECT_EQ(v.dwMajorVersion, 4u);
    } else {
        EXPECT_EQ(v.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_NT);
        // Any other name lands here, so 5.x would fail.
        EXPECT_GE(v.dwMajorVersion, 6u);
    }
}

TEST(Harness, ChildProcessRecordsItsCommandLine)
{
    std::string dir = wintest::MakeTempDir("harness");
    std::string exe = dir + "\\Quonzel.exe";
    ASSERT_TRUE(wintest::CopyFileTo(wintest::BuildPath("tests/doubles/recorder.exe"), exe));
    EXPECT_EQ(wintest::RunProcess(wintest::Quote(exe) + " \"C:\\a b\\x.kvx\""), 0);
    // The log must keep the quotes around the spaced argument and end in CRLF.
    EXPECT_EQ(wintest::ReadFileBytes(exe + ".log"), wintest::Quote(exe) + " \"C:\\a b\\x.kvx\"\r\n");
    wintest::RemoveTree(dir);
}
