#include "app/uninstallview.h"

#include <windows.h>

#include "app/runmodes.h"
#include "lang/messages.h"
#include "res/resource.h"
#include "setupui/progress.h"

namespace {

const char kFolderUnusableText[] =
    "Cannot uninstall Quonzel from %s: the name of its folder cannot be used. Nothing was changed.";
const char kNoListText[] = "Cannot open list file %s";

int ShowUninstallBox(int messageId, UINT type)
{
    return MessageBoxA(NULL, LoadMessage(messageId), LoadMessage(IDS_UNINSTALL_CAPTION), type | MB_SETFOREGROUND);
}

bool ConfirmUninstall() { return ShowUninstallBox(IDS_CONFIRM_UNINSTALL, MB_YESNO | MB_ICONQUESTION) == IDYES; }

void ShowUninstallRefusal(UninstallRefusal why, const char* name, const wchar_t* wideName)
{
    switch (why) {
    case kRefusedFolderUnusable:
        (void)ShowWideNameMessage(IDS_FOLDER_UNUSABLE, kFolderUnusableText, name, wideName, IDS_UNINSTALL_CAPTION,
                                  MB_ICONERROR);
        break;
    case kRefusedNoList:
        (void)ShowNameMessage(IDS_CANNOT_OPEN_LIST, kNoListText, name, IDS_UNINSTALL_CAPTION, MB_ICONERROR);
        break;
    }
}

void ShowRestartNeeded() { (void)ShowUninstallBox(IDS_REBOOT_NEEDED, MB_ICONINFORMATION); }

const UninstallView kInteractiveView = {ConfirmUninstall,     ShowUninstallRefusal, OpenProgressWindow,
                                        ShowProgressStage,    ShowProgressPosition, AskToCloseHolders,
                                        CloseProgressWindow,  ShowRestartNeeded,    ShowWarning};

}  // namespace

const UninstallView& UninstallViewFor(bool silent) { return silent ? kNoUninstallView : kInteractiveView; }
