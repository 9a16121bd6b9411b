// Tests and case folding of single bytes, ASCII only (no code page's
// letters), free of windows.h.
#pragma once

// 'A' to 'Z' as 'a' to 'z'; every other byte as it is.
char LowerAscii(char c);
// A backslash or a forward slash: the system reads both between path parts.
bool IsPathSeparator(char c);
