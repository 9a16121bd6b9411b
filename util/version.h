// The program's own version, read from its version resource.
#pragma once
#include <stddef.h>

// "<major>.<minor>.<build>.<revision>" of the file version into dst; false,
// with dst empty, when the resource is missing or it does not fit.
bool ReadProgramVersion(char* dst, size_t size);
