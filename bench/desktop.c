/* Keeps Wine's desktop up for the whole bench. Windows has its desktop
   from logon on; under Wine the desktop process starts with the first
   window and ends with the last program, so without this every run of a
   GUI program would also pay for starting it, and no baseline would. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)previous; (void)commandLine; (void)show;
    if (!CreateWindowA("STATIC", "bench desktop keeper", 0, 0, 0, 0, 0, NULL, NULL, instance, NULL))
        return 1;
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
