// One uninstall of an installation at a time: a named object held for the
// rest of the process, named after the folder's identity (NT family: the
// volume serial number and file id of its checked handle, so that a
// mapped drive or a link alias meets the same one) or, on the 9x family,
// its real path.
#pragma once
#include "fileio/checkedtree.h"
#include "uninstall/installfolder.h"

// False when another run holds the lock of this folder. When no lock can be
// made at all the run goes on without one. tree: the folder's checked
// handles, NULL on the 9x family.
bool TakeRunLock(const InstallFolder& f, const CheckedTree* tree);
