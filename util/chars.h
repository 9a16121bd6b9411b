// Tests and case folding of single bytes, ASCII only (no code page's
// letters), free of windows.h.
#pragma once

// 'A' to 'Z' as 'a' to 'z'; every other byte as it is.
char LowerAscii(char c);
// A backslash or a forward slash: the system reads both between path parts.
bool IsPathSeparator(char c);
// A lead byte of a double-byte code page (leadBytes: its 256 flags, NULL
// for a single-byte one) followed by a byte that can be its second: no such
// code page has second bytes below 0x40, so a quote, a line end or a NUL
// after a lead byte stays what it is.
bool IsDoubleByteChar(const bool* leadBytes, char lead, char next);
