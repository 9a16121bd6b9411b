#include "setupui/commonhook.h"

#include "lang/dialoghook.h"
#include "setupui/help.h"

BOOL CommonDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                      const char* helpTopic, const char* templateName)
{
    TranslateDialogMessage(window, message, wParam, lParam, templateName);
    const char* topic = RequestedHelpTopic(message, wParam, lParam, helpTopic);
    if (topic) ShowHelp(window, topic);
    return FALSE;
}
