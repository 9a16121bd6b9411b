// Bounded text into fixed buffers. Every copy and format of the program goes
// through these: the result is always terminated, and a text that does not
// fit is reported (false) so that the caller decides, once, what to do.
#pragma once
#include <stddef.h>

bool CopyText(char* dst, size_t size, const char* src);
bool AppendText(char* dst, size_t size, const char* src);
bool FormatText(char* dst, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// True when a translated format holds exactly one %s and no other conversion (%% aside).
bool HasSingleStringConversion(const char* format);
// The text of such a format before and after its %s, each with %% read as
// %; false when the format is none or a part does not fit (cut there).
bool SplitNameFormat(const char* format, char* before, size_t beforeSize, char* after, size_t afterSize);
