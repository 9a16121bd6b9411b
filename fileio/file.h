// The language file, read through the interface LoadBodyFrom takes
// (lang/memsource.h is the other one).
#pragma once
#include <windows.h>

class File {
public:
    File() : OsHandle(INVALID_HANDLE_VALUE) {}
    ~File();
    // For reading by name; others may read and write the file meanwhile.
    bool OpenForReading(const char* name);
    // Bytes read, 0 at the end, -1 on failure.
    int ReadBlock(void* buffer, int count);
    // From the start of the file; -1 where it cannot be told.
    long long GetPos();
    void SetPos(long long offset, int /*from the start*/);

    HANDLE OsHandle;  // INVALID_HANDLE_VALUE while closed

private:
    File(const File&);
    File& operator=(const File&);
};
