/* Prints the screen point at the centre of one control of a top-level
   window, "x y", so that a script can click it where a user would:
     controlspot <window title> <control id>
   Exit status 1 when there is no such window or control. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: controlspot <window title> <control id>\n");
        return 2;
    }
    HWND window = FindWindowA(NULL, argv[1]);
    HWND control = window ? GetDlgItem(window, atoi(argv[2])) : NULL;
    RECT r;
    if (!control || !IsWindowVisible(control) || !GetWindowRect(control, &r)) {
        fprintf(stderr, "controlspot: no control %s in a window \"%s\"\n", argv[2], argv[1]);
        return 1;
    }
    printf("%ld %ld\n", (long)(r.left + r.right) / 2, (long)(r.top + r.bottom) / 2);
    return 0;
}
