// The system's version, and the platform branches of the program, each
// behind one named predicate.
#pragma once
#include <windows.h>

// The system's version information, asked once.
const OSVERSIONINFOA& SystemVersion();
// Major version on the NT family, 0 on the 9x family.
DWORD NtMajorVersion();
// The platform branches of the program, named once.
inline bool IsNtFamily() { return NtMajorVersion() != 0; }
inline bool IsNt6OrLater() { return NtMajorVersion() >= 6; }
// The Restart Manager came with NT 6 (Vista).
inline bool HasRestartManager() { return NtMajorVersion() >= 6; }
