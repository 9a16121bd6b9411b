/* Second reference program: returns at once like baseline.c, but imports
   the same system DLLs as uninstall.exe, so that the bench can tell the
   loader's share of the start-up cost from the program's own work. */
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

/* Referenced, never called: each pulls in its DLL. */
void* volatile keep[] = {
    (void*)RegCloseKey,    /* advapi32 */
    (void*)DeleteObject,   /* gdi32 */
    (void*)CoTaskMemFree,  /* ole32 */
    (void*)ShellExecuteA,  /* shell32 */
    (void*)MessageBoxA,    /* user32 */
};

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)instance; (void)previous; (void)commandLine; (void)show;
    return keep[0] == 0;
}
