/* Third reference program: the start-up and exit calls every run of
   uninstall.exe makes, in the same order (OLE, the rich edit library, the
   icon, the bold font, the installer's variable), and nothing else, so that
   the bench can tell what the platform charges for them from the program's
   own share. */
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

void* volatile keep[] = {(void*)RegCloseKey, (void*)ShellExecuteA};

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)previous; (void)commandLine; (void)show;
    char module[MAX_PATH];
    (void)GetModuleFileNameA(NULL, module, sizeof module);
    HMODULE language = LoadLibraryExA("kvxlng.dll", NULL, LOAD_LIBRARY_AS_DATAFILE);
    HANDLE file = CreateFileA("uninstall.lng", GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    (void)OleInitialize(NULL);
    char system[MAX_PATH];
    UINT n = GetSystemDirectoryA(system, sizeof system);
    HMODULE richEdit = NULL;
    if (n && n + 14 < sizeof system) {
        lstrcatA(system, "\\riched32.dll");
        richEdit = LoadLibraryA(system);
    }
    HICON icon = LoadIconA(instance, "KVXICON");
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    char sfx[1024];
    (void)GetEnvironmentVariableA("sfxcmd", sfx, sizeof sfx);
    if (richEdit) FreeLibrary(richEdit);
    OleUninitialize();
    DeleteObject(font);
    (void)icon;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (language) FreeLibrary(language);
    return keep[0] == 0;
}
