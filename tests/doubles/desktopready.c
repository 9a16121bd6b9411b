/* Makes the prefix's first window, so that Wine's desktop process is
   started and serving windows before a test or a script makes one:
     desktopready
   Wine starts its desktop process with the first window of a prefix and
   makes that window wait for it; a window Wine cannot give to a display
   driver fails (err:winediag:nodrv_CreateWindow, with Wine's reason on
   stderr), and so does every later window of that process. Exit status 0
   when the window was made, 1 with the reason when not. */
#include <windows.h>
#include <stdio.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)instance, (void)previous, (void)commandLine, (void)show;
    HWND probe = CreateWindowExA(0, "STATIC", "desktopready", WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
    if (!probe) {
        fprintf(stderr, "desktopready: Wine's desktop gives no window (error %lu)\n", (unsigned long)GetLastError());
        return 1;
    }
    (void)DestroyWindow(probe);
    return 0;
}
