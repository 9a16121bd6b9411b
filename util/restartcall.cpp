#include "util/restartwindows.h"

// Alone in its file: a test build links its own in place of this one.
bool RequestSystemRestart(UINT flags, DWORD reason) { return ExitWindowsEx(flags, reason) != 0; }
