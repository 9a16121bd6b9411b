#include "util/version.h"

#include <windows.h>
#include <string.h>

#include "util/text.h"

// VS_FIXEDFILEINFO sits after the root block's header and key, on a DWORD
// boundary; its signature marks it. Read without version.dll: the program
// asks only its own, already loaded, resource.
static const VS_FIXEDFILEINFO* FindFixedInfo(const BYTE* data, DWORD size)
{
    for (DWORD at = 0; at + sizeof(VS_FIXEDFILEINFO) <= size; at += 4) {
        const VS_FIXEDFILEINFO* info = (const VS_FIXEDFILEINFO*)(data + at);
        if (info->dwSignature == 0xFEEF04BD) return info;
    }
    return NULL;
}

bool ReadProgramVersion(char* dst, size_t size)
{
    if (size) dst[0] = 0;
    HMODULE self = GetModuleHandleA(NULL);
    HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(VS_VERSION_INFO), (LPCSTR)RT_VERSION);
    HGLOBAL loaded = found ? LoadResource(self, found) : NULL;
    const BYTE* data = loaded ? (const BYTE*)LockResource(loaded) : NULL;
    const VS_FIXEDFILEINFO* info = data ? FindFixedInfo(data, SizeofResource(self, found)) : NULL;
    if (!info) return false;
    if (FormatText(dst, size, "%u.%u.%u.%u", (unsigned)HIWORD(info->dwFileVersionMS),
                   (unsigned)LOWORD(info->dwFileVersionMS), (unsigned)HIWORD(info->dwFileVersionLS),
                   (unsigned)LOWORD(info->dwFileVersionLS)))
        return true;
    if (size) dst[0] = 0;
    return false;
}
