#include "util/platform.h"

const OSVERSIONINFOA& SystemVersion()
{
    static OSVERSIONINFOA info;
    if (info.dwOSVersionInfoSize == 0) {
        info.dwOSVersionInfoSize = sizeof info;
        (void)GetVersionExA(&info);
    }
    return info;
}

DWORD NtMajorVersion()
{
    const OSVERSIONINFOA& info = SystemVersion();
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT ? info.dwMajorVersion : 0;
}
