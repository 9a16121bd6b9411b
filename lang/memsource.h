// Bytes in memory read through the File interface that LoadBodyFrom uses,
// for tools and tests that hold a language file in memory.
#pragma once
#include <stddef.h>
#include <string.h>

class MemorySource {
public:
    MemorySource(const void* data, size_t size) : Data((const char*)data), Size(size), Pos(0) {}
    long long GetPos() { return Pos; }
    // Like a file: 0 at or past the end.
    int ReadBlock(void* buffer, int count)
    {
        if (count <= 0 || Pos < 0 || (size_t)Pos >= Size) return 0;
        size_t n = Size - (size_t)Pos;
        if (n > (size_t)count) n = (size_t)count;
        memcpy(buffer, Data + Pos, n);
        Pos += (long long)n;
        return (int)n;
    }
    void SetPos(long long offset, int /*from the start*/) { Pos = offset; }

private:
    const char* Data;
    size_t Size;
    long long Pos;
};
