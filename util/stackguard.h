// The value the compiler's stack canaries are checked against, made at
// start-up from the system's random generator: the runtime library's own
// setup takes it from the crypto provider, whose libraries cost a silent
// run more memory than all the rest of it under Wine.
#pragma once
#include <windows.h>

// A fresh guard value: the system's random bytes where the system has them
// (XP and later), else what varies from run to run and process to process.
DWORD NewStackGuard();
