// Lines of the installation list Uninstall.lst: reading them whole and
// telling whether a name stays inside the installation folder.
#pragma once
#include <stddef.h>
#include <stdio.h>

enum ListLineKind {
    kListLineRead,     // a whole line is in the buffer, its line feed removed
    kListLineSkipped,  // too long for the buffer or holding a zero byte: consumed, not usable
    kListEnd,          // nothing more to read
};

// Reads one line of up to size - 1 bytes. A line ends with a line feed, a
// carriage return, or both in that order (CR LF); the end is not stored. A
// longer line is consumed whole and reported as skipped, so that no piece
// of it is taken for a name.
ListLineKind ReadListLine(FILE* list, char* line, size_t size);

// Reads past a UTF-8 byte-order mark at the start of the list: true when
// there was one (the names are then UTF-8), false with the list at its start.
bool SkipByteOrderMark(FILE* list);

// True for a name relative to the installation folder that names something
// below it, however Windows reads it: not empty, no drive, no leading slash
// or backslash (so no UNC either), no colon (drive or stream), no wildcard
// or control character, no lead byte that forms no character, no
// component that Windows may take for ".." (dots with trailing blanks or
// dots), and not the folder itself ("." or nothing but separators). leadBytes: the
// 256 lead-byte flags of a double-byte ANSI code page, NULL for others.
bool IsNameInsideFolder(const char* name, const bool* leadBytes);
