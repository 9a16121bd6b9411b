// The stack canaries' guard: set at start-up to a value of its own per run,
// and a smashed stack ending the process with the overrun code, seen from
// another process the way a deployment tool sees it.
#include <gtest/gtest.h>
#include <string.h>
#include <string>

#include "tests/support/wintest.h"
#include "util/stackguard.h"

extern "C" DWORD __stack_chk_guard;

namespace {

const int kStackOverrun = (int)0xC0000409;

volatile size_t OverrunLength = 64;

// Writes past its 8-byte buffer; the count is only known at run time, so
// neither the compiler nor the checked copies stop it before the canary.
__attribute__((noinline)) void SmashStack()
{
    volatile char buffer[8];
    for (size_t i = 0; i < OverrunLength; ++i) buffer[i] = 'A';
    (void)buffer[0];
}

std::string ThisProgram()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
}

}  // namespace

TEST(StackGuard, IsSetBeforeTheProgramRuns)
{
    EXPECT_NE(__stack_chk_guard, 0u);
}

TEST(StackGuard, EachGuardIsNew)
{
    DWORD first = NewStackGuard(), second = NewStackGuard();
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_NE(first, __stack_chk_guard);
}

// Run only as the child of the test below.
TEST(StackGuardChild, DISABLED_SmashesItsStack)
{
    SmashStack();
}

TEST(StackGuard, SmashedStackEndsTheProcessWithTheOverrunCode)
{
    std::string self = ThisProgram();
    ASSERT_FALSE(self.empty());
    int code = wintest::RunProcess(wintest::Quote(self) +
                                   " --gtest_filter=StackGuardChild.DISABLED_SmashesItsStack"
                                   " --gtest_also_run_disabled_tests");
    EXPECT_EQ(code, kStackOverrun);
}
