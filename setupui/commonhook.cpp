#include "setupui/commonhook.h"

#include "lang/dialoghook.h"
#include "setupui/help.h"

BOOL CommonDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                      const char* helpTopic, const char* templateName, bool propertySheetPage)
{
    TranslateDialogMessage(window, message, wParam, lParam, templateName, propertySheetPage);
    const char* topic = RequestedHelpTopic(message, wParam, lParam, helpTopic, propertySheetPage);
    if (topic) ShowHelp(window, topic);
    return FALSE;
}
