/* The floor of the uninstall case: the least a program can do to remove
   the listed tree. It reads Uninstall.lst beside itself in one piece and
   makes one pass over it in list order: DeleteFileA, and RemoveDirectoryA
   where that fails. No attributes, no second pass, no registry. */
#include "floorlist.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)instance; (void)previous; (void)commandLine; (void)show;
    return RemoveListedPlainly();
}
