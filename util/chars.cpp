#include "util/chars.h"

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }
