/* Loads the library its command line names by full path with a plain
   LoadLibraryA, as a program that does not restrict its search would: the
   library's own imports are then looked for beside this program first. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show)
{
    (void)inst; (void)prev; (void)show;
    return LoadLibraryA(cmd) ? 0 : 1;
}
