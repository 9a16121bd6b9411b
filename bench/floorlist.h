/* What the uninstall case's floors share: the list beside the program, and
   the plain floor's pass over it. */
#pragma once
#include <windows.h>

/* Uninstall.lst beside the program, read whole and ended by a 0; folder
   (size bytes) receives the program's folder with its backslash, *length
   its length. NULL when the list cannot be read. */
char* ReadFloorList(char* folder, DWORD size, DWORD* length);

/* The line at *cursor cut in place (LF or CR LF), *cursor moved past it;
   NULL at the end of the text. */
char* NextFloorLine(char** cursor);

/* One pass in list order: DeleteFileA, RemoveDirectoryA where that fails.
   0, or the plain floor's exit code when the list cannot be read. */
int RemoveListedPlainly(void);
