// The path, platform and program-path helpers in one include, for the
// folders that still include them together; new code includes the one
// topic header it uses.
#pragma once
#include "util/leadbytes.h"
#include "util/path.h"
#include "util/platform.h"
#include "util/programpath.h"
