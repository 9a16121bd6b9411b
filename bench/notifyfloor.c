/* The notifying floor of the uninstall case: the floor's pass and what any
   uninstaller does besides the files: its installed-programs entry deleted
   (one registry call: advapi32) and the shell told of the association
   change (shell32, which loads user32). Its peak working set is the
   reference for the program's. The command line is the entry's key below
   HKLM, quoted or not; exit code 4 when that key was not deleted. */
#include <shlobj.h>
#include "floorlist.h"

/* The command line without one pair of surrounding quotes, cut in place. */
static char* Unquoted(char* s)
{
    int n = lstrlenA(s);
    if (n >= 2 && s[0] == '"' && s[n - 1] == '"') {
        s[n - 1] = 0;
        return s + 1;
    }
    return s;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)instance; (void)previous; (void)show;
    int rc = RemoveListedPlainly();
    if (rc != 0) return rc;
    LONG deleted = RegDeleteKeyA(HKEY_LOCAL_MACHINE, Unquoted(commandLine));
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, NULL, NULL);
    return deleted == ERROR_SUCCESS ? 0 : 4;
}
