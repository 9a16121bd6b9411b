#include "setupui/help.h"

#include "util/helpers.h"
#include "util/text.h"

namespace {

enum { kHhDisplayTopic = 0, kHhDisplayToc = 1, kHhCloseAll = 18 };
typedef HWND(WINAPI* HtmlHelpFn)(HWND, LPCSTR, UINT, DWORD_PTR);

HMODULE HelpModule;
HtmlHelpFn HtmlHelpEntry;
char HelpFilePath[1024];

bool FindHtmlHelp()
{
    if (!HelpModule) {
        // The program runs elevated: never let the search path pick the viewer.
        char viewer[MAX_PATH + 16];
        if (!BuildHelpViewerPath(viewer, sizeof viewer)) return false;
        HelpModule = LoadLibraryA(viewer);
        if (!HelpModule) return false;  // tried again at the next request
    }
    if (!HtmlHelpEntry) {
        HtmlHelpEntry = (HtmlHelpFn)(void*)GetProcAddress(HelpModule, "HtmlHelpA");
        // A help file path that does not fit would name another file: no help then.
        if (HtmlHelpEntry && !BuildSiblingPath("quonzel.chm", HelpFilePath, sizeof HelpFilePath))
            HelpFilePath[0] = 0;
    }
    return HtmlHelpEntry != NULL;
}

}  // namespace

bool BuildHelpViewerPath(char* dst, size_t size)
{
    char folder[MAX_PATH];
    UINT n = GetSystemDirectoryA(folder, sizeof folder);
    if (n == 0 || n >= sizeof folder) return false;
    if (!CopyText(dst, size, folder)) return false;
    return AppendText(dst, size, *LastChar(dst) == '\\' ? "hhctrl.ocx" : "\\hhctrl.ocx");
}

bool BuildHelpTopicPath(char* dst, size_t size, const char* helpFile, const char* topic)
{
    return FormatText(dst, size, "%s::/html/%s.htm", helpFile, topic);
}

void ShowHelp(HWND owner, const char* topic)
{
    if (!FindHtmlHelp() || HelpFilePath[0] == 0) return;
    if (topic) {
        char path[kHelpTopicPathSize];
        if (!BuildHelpTopicPath(path, sizeof path, HelpFilePath, topic)) return;
        (void)HtmlHelpEntry(owner, path, kHhDisplayTopic, 0);
    } else {
        (void)HtmlHelpEntry(owner, HelpFilePath, kHhDisplayToc, 0);
    }
}

void CloseHelp()
{
    if (!HtmlHelpEntry) return;
    (void)HtmlHelpEntry(NULL, NULL, kHhCloseAll, 0);
    FreeLibrary(HelpModule);
    HelpModule = NULL;
    HtmlHelpEntry = NULL;
}
