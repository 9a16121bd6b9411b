// An earlier version of the product as its setup left the registry: the
// per-user records of the owners it took extensions from, and the takeover.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "tests/support/installation.h"

namespace earlier {

// A value under HKCR as a made-up owner left it.
struct OwnerValue {
    const char* key;
    const char* name;
    DWORD type;
    std::string data;
};
// OtherArc's .zip, .kvx (with the thirty volumes, which that version gave the
// native extension's class) and .7z, with just what that version's per-user
// records can hold of them.
std::vector<OwnerValue> OtherArcOwners();

// The New-menu templates' bytes: an empty archive of the native format and an empty ZIP archive.
std::string NativeTemplate();
std::string ZipEnd();
// That version's setup of .kvx (with its thirty volumes), .zip, .7z and
// .ace, its New-menu entries replacing the owners' when shell is true.
void RunEarlierVersion(const installation::Installation& install, bool shell);

}  // namespace earlier
