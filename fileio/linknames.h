// The names of a file as the system lists them through its handle (NT 6
// and later, FileHardLinkInformation): each name is its folder's file id
// and a name part. The removal clears a read-only file with several names
// only when every one of them lies in a folder it has checked.
#pragma once
#include <stddef.h>

// True when buffer (size bytes, as FileHardLinkInformation fills it: the
// bytes needed, the count of entries, then the entries) holds every name
// of the file and each one's folder id is one of folders[0..count). False
// for a list cut short, a malformed one or a name elsewhere.
bool AreAllNamesInFolders(const unsigned char* buffer, size_t size, const long long* folders, size_t count);
