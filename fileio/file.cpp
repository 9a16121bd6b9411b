#include "fileio/file.h"

File::~File()
{
    if (OsHandle != INVALID_HANDLE_VALUE) (void)CloseHandle(OsHandle);
}

bool File::OpenForReading(const char* name)
{
    OsHandle = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    return OsHandle != INVALID_HANDLE_VALUE;
}

int File::ReadBlock(void* buffer, int count)
{
    DWORD got = 0;
    if (!ReadFile(OsHandle, buffer, (DWORD)count, &got, NULL)) return -1;
    return (int)got;
}

long long File::GetPos()
{
    LONG high = 0;
    SetLastError(0);
    DWORD low = SetFilePointer(OsHandle, 0, &high, FILE_CURRENT);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != 0) return -1;
    return (long long)(((unsigned long long)(DWORD)high << 32) | low);
}

void File::SetPos(long long offset, int)
{
    if (OsHandle == INVALID_HANDLE_VALUE) return;
    LONG high = (LONG)(offset >> 32);
    // LoadBodyFrom asks for offsets inside the file only; past its end the next read gives 0.
    (void)SetFilePointer(OsHandle, (LONG)(DWORD)offset, &high, FILE_BEGIN);
}
