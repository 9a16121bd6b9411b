// The uninstall as a person sees it: the question, the refusals, the
// progress window and the closing messages. A silent run's view shows none.
#pragma once
#include "uninstall/uninstall.h"

// The view of a run: the windows and boxes, or nothing at all when silent.
const UninstallView& UninstallViewFor(bool silent);
