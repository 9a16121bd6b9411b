#include "fileio/linknames.h"

#include <string.h>

namespace {

// The layout of FILE_LINKS_INFORMATION and FILE_LINK_ENTRY_INFORMATION
// (both aligned to 8 bytes by the entry's 64-bit folder id).
const size_t kHeaderSize = 8;      // BytesNeeded, EntriesReturned
const size_t kFolderIdAt = 8;      // after NextEntryOffset and its padding
const size_t kNameLengthAt = 16;   // in characters
const size_t kNameAt = 20;

unsigned long ReadU32(const unsigned char* p)
{
    return (unsigned long)p[0] | (unsigned long)p[1] << 8 | (unsigned long)p[2] << 16 | (unsigned long)p[3] << 24;
}

long long ReadI64(const unsigned char* p)
{
    unsigned long long v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    long long out;
    memcpy(&out, &v, sizeof out);
    return out;
}

bool IsOneOf(long long id, const long long* folders, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (folders[i] == id) return true;
    return false;
}

}  // namespace

bool AreAllNamesInFolders(const unsigned char* buffer, size_t size, const long long* folders, size_t count)
{
    if (size < kHeaderSize) return false;
    unsigned long needed = ReadU32(buffer), entries = ReadU32(buffer + 4);
    // A list that did not fit names fewer than all: the rest may be anywhere.
    if (needed > size || needed < kHeaderSize || entries == 0) return false;
    size_t at = kHeaderSize;
    for (unsigned long n = 0; n < entries; ++n) {
        if (at > needed || needed - at < kNameAt) return false;
        const unsigned char* entry = buffer + at;
        unsigned long nameLength = ReadU32(entry + kNameLengthAt);
        if (nameLength > (needed - at - kNameAt) / 2) return false;
        if (!IsOneOf(ReadI64(entry + kFolderIdAt), folders, count)) return false;
        unsigned long next = ReadU32(entry);
        if (n + 1 == entries) return next == 0;
        if (next < kNameAt || next % 8 != 0) return false;
        at += next;
    }
    return false;
}
