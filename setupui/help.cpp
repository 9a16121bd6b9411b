#include "setupui/help.h"

#include "util/helpers.h"
#include "util/sysload.h"
#include "util/text.h"

namespace {

enum { kHhDisplayTopic = 0, kHhDisplayToc = 1, kHhCloseAll = 18 };
typedef HWND(WINAPI* HtmlHelpFn)(HWND, LPCSTR, UINT, DWORD_PTR);

HMODULE HelpModule;
HtmlHelpFn HtmlHelpEntry;
// Found with the viewer at the first request and kept for the later ones.
char HelpFilePath[1024];

bool FindHtmlHelp()
{
    if (!HelpModule) {
        HelpModule = LoadSystemLibrary("hhctrl.ocx");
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
