// One uninstall of an installation at a time: a named object held for the
// rest of the process, named after the folder's real place.
#pragma once
#include "uninstall/installfolder.h"

// False when another run holds the lock of this folder. When no lock can be
// made at all the run goes on without one.
bool TakeRunLock(const InstallFolder& f);
