#include "util/chars.h"

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDoubleByteChar(const bool* leadBytes, char lead, char next)
{
    return leadBytes && leadBytes[(unsigned char)lead] && (unsigned char)next >= 0x40;
}
