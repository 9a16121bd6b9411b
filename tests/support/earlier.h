// An earlier version of the product as its setup left the registry: the
// per-user records of the owners it took extensions from, and the takeover.
#pragma once
#include <string>
#include "tests/support/installation.h"

namespace earlier {

// The New-menu templates' bytes: an empty archive of the native format and an empty ZIP archive.
std::string NativeTemplate();
std::string ZipEnd();
// That version's setup of .kvx (with its thirty volumes), .zip, .7z and
// .ace, its New-menu entries replacing the owners' when shell is true.
void RunEarlierVersion(const installation::Installation& install, bool shell);

}  // namespace earlier
