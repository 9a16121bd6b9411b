/* Loads the help viewer by its bare name, as an unsafe program would, so a
   test can show that a planted copy beside it would be picked up. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show)
{
    (void)inst; (void)prev; (void)cmd; (void)show;
    return LoadLibraryA("hhctrl.ocx") ? 0 : 1;
}
