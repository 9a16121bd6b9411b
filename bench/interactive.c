/* Times one uninstall run as a person sees it: "interactive.exe <program>"
   starts it without a switch, answers its confirmation with Yes and waits
   for its completion message, which it answers with OK; "interactive.exe
   <program> /s" starts it silent. Prints the milliseconds from the answer
   (silent: from the start) to the completion message (silent: the end),
   and whether a progress window was seen. "interactive.exe <program> /first
   <file>" runs it as a person does and prints a third figure: the
   milliseconds from the answer until <file> (the first the removal takes)
   is gone. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

#define PROGRESS_BAR_ID 5122 /* IDC_PROGRESS_BAR */

typedef struct {
    DWORD Pid;
    HWND Box;      /* the confirmation */
    HWND Progress; /* the progress window */
    HWND Done;     /* the completion message */
} Search;

static BOOL CALLBACK FindWindows(HWND w, LPARAM lp)
{
    Search* s = (Search*)lp;
    DWORD pid = 0;
    char title[64];
    GetWindowThreadProcessId(w, &pid);
    if (pid != s->Pid || !IsWindowVisible(w)) return TRUE;
    if (GetDlgItem(w, PROGRESS_BAR_ID)) s->Progress = w;
    else if (GetDlgItem(w, IDYES) && GetWindowTextA(w, title, sizeof title) && !strcmp(title, "Uninstall Quonzel"))
        s->Box = w;
    else if (GetWindowTextA(w, title, sizeof title) && !strcmp(title, "Uninstall completed"))
        s->Done = w;
    return TRUE;
}

int main(int argc, char** argv)
{
    char command[2048];
    const char* first = argc > 3 && !strcmp(argv[2], "/first") ? argv[3] : NULL;
    int silent = argc > 2 && !first;
    if (argc < 2) return 2;
    snprintf(command, sizeof command, "\"%s\"%s", argv[1], silent ? " /s" : "");
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) return 3;
    Search s = {pi.dwProcessId, NULL, NULL, NULL};
    while (!silent && !s.Box) {
        if (WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) return 4;  /* ended unasked */
        EnumWindows(FindWindows, (LPARAM)&s);
    }
    if (!silent) {
        QueryPerformanceCounter(&start);
        PostMessageA(s.Box, WM_COMMAND, IDYES, 0);
    }
    /* The file is looked at without the server: a stat of its Unix name. */
    double firstMs = -1;
    while (first && GetFileAttributesA(first) != INVALID_FILE_ATTRIBUTES &&
           WaitForSingleObject(pi.hProcess, 5) == WAIT_TIMEOUT) {
    }
    if (first) {
        LARGE_INTEGER gone;
        QueryPerformanceCounter(&gone);
        firstMs = (gone.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
    }
    /* Looked for now and then only: the search must not slow the run down. */
    int told = 0;
    while (WaitForSingleObject(pi.hProcess, 50) == WAIT_TIMEOUT) {
        if (!s.Progress || !silent) EnumWindows(FindWindows, (LPARAM)&s);
        if (s.Done && !told) {
            QueryPerformanceCounter(&end);
            told = 1;
            PostMessageA(s.Done, WM_COMMAND, IDOK, 0);
        }
    }
    if (!told) QueryPerformanceCounter(&end);
    printf("%.1f %d", (end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart, s.Progress != NULL);
    if (first) printf(" %.1f", firstMs);
    printf("\n");
    return 0;
}
