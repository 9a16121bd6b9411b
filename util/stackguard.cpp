#include "util/stackguard.h"

#include "util/sysload.h"

// Written once, before any function with a canary runs (the constructor
// priority puts it first); read by every such function's epilogue.
extern "C" DWORD __stack_chk_guard;
DWORD __stack_chk_guard;

namespace {

typedef BOOLEAN(WINAPI* GenRandomFn)(PVOID, ULONG);

// The code Windows' own stack checks end a process with.
const UINT kStackOverrun = 0xC0000409;

// A run with a smashed stack or an overrun copy must not go on: no
// unwinding, no handlers, no message from a process already corrupt.
__attribute__((noreturn)) void EndCorruptProcess()
{
    (void)TerminateProcess(GetCurrentProcess(), kStackOverrun);
    for (;;) ExitProcess(kStackOverrun);
}

DWORD MixedGuard()
{
    LARGE_INTEGER counter;
    if (!QueryPerformanceCounter(&counter)) counter.QuadPart = 0;
    DWORD v = GetTickCount() ^ (GetCurrentProcessId() << 16) ^ GetCurrentThreadId();
    v ^= (DWORD)counter.LowPart ^ (DWORD)counter.HighPart ^ (DWORD)(ULONG_PTR)&counter;
    return v;
}

__attribute__((constructor(101), no_stack_protector)) void SetStackGuard()
{
    __stack_chk_guard = NewStackGuard();
}

}  // namespace

DWORD NewStackGuard()
{
    // RtlGenRandom, exported by advapi32 under its old name.
    GenRandomFn random = (GenRandomFn)(void*)SystemEntry("advapi32.dll", "SystemFunction036");
    DWORD v = 0;
    if (!random || !random(&v, sizeof v)) v = MixedGuard();
    // Zero is the value of a guard never set.
    return v ? v : 0xFF0A0D00;
}

extern "C" __attribute__((noreturn)) void __stack_chk_fail() { EndCorruptProcess(); }
extern "C" __attribute__((noreturn)) void __chk_fail() { EndCorruptProcess(); }
