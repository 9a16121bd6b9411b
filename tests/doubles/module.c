/* Stands in for a module of the product that setup only registers (the
   shell extension modules): a DLL that loads and serves nothing. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance; (void)reason; (void)reserved;
    return TRUE;
}
