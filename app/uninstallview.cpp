/*
 * Supplies the uninstall's view for a run with a person at the screen: a table of functions for
 * the question, the refusals, the progress, the closing message and the restart. UninstallViewFor
 * picks this table or the silent one, and the uninstaller is handed the result. The functions
 * defined here keep no state between calls; a user's answer goes back as the return value.
 */
#include "app/uninstallview.h"

#include <windows.h>

#include "app/runmodes.h"
#include "lang/messages.h"
#include "res/resource.h"
#include "setupui/progress.h"
#include "util/log.h"
#include "util/restartwindows.h"
#include "util/text.h"

namespace {

const char kFolderUnusableText[] =
    "Cannot uninstall Quonzel from %s: the name of its folder cannot be used. Nothing was changed.";
const char kNoListText[] = "Cannot open list file %s";

int ShowUninstallBox(int messageId, UINT type)
{
    return MessageBoxA(NULL, LoadMessage(messageId), LoadMessage(IDS_UNINSTALL_CAPTION), type | MB_SETFOREGROUND);
}

// A box that could not be made returns 0, which is not IDYES, so it counts as No.
bool ConfirmUninstall() { return ShowUninstallBox(IDS_CONFIRM_UNINSTALL, MB_YESNO | MB_ICONQUESTION) == IDYES; }

// A missing list is reported with name alone; wideName serves only the unusable folder.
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

// "<first>\n\n<second>", both messages; a text cut at the end still informs.
void JoinMessages(char* text, size_t size, int first, int second)
{
    (void)FormatText(text, size, "%s\n\n%s", LoadMessage(first), LoadMessage(second));
}

// No is the default: Enter keeps the restart for later, as before.
bool OfferRestart()
{
    char text[1024];
    JoinMessages(text, sizeof text, IDS_REBOOT_NEEDED, IDS_RESTART_NOW);
    return MessageBoxA(NULL, text, LoadMessage(IDS_UNINSTALL_CAPTION),
                       MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_SETFOREGROUND) == IDYES;
}

// True means only that the user agreed to a restart; the restart itself is requested in
// RestartAfterUninstall. The other outcomes show their box and return false.
bool ShowUninstallEnd(UninstallOutcome outcome)
{
    switch (outcome) {
    case kOutcomeRestartNeeded:
        return OfferRestart();
    case kOutcomeRemoved:
        (void)MessageBoxA(NULL, LoadMessage(IDS_UNINSTALL_REMOVED), LoadMessage(IDS_UNINSTALL_DONE),
                          MB_ICONINFORMATION | MB_SETFOREGROUND);
        break;
    case kOutcomeFilesLeft:
        (void)MessageBoxA(NULL, LoadMessage(IDS_FILES_LEFT), LoadMessage(IDS_UNINSTALL_DONE),
                          MB_ICONWARNING | MB_SETFOREGROUND);
        break;
    }
    return false;
}

void RestartAfterUninstall()
{
    if (RestartWindows())
        LogAction("restart of Windows requested", "");
    else
        LogAction("restart of Windows refused by the system", "");
}

// The warning switch's text with the reason after it, and a warning icon.
void ShowProgramLeft(const char* program, ProgramLeftReason why)
{
    // ComposeWarningText terminates its text even when it is cut, so the reason can be appended
    // after it. Any why other than kLeftHeld gets the IDS_NO_SCRIPT message.
    char text[1024];
    (void)ComposeWarningText(text, sizeof text, program);
    (void)AppendText(text, sizeof text, "\n");
    (void)AppendText(text, sizeof text, LoadMessage(why == kLeftHeld ? IDS_PROGRAM_HELD : IDS_NO_SCRIPT));
    (void)MessageBoxA(NULL, text, LoadMessage(IDS_UNINSTALL_CAPTION), MB_ICONWARNING | MB_SETFOREGROUND);
}

// The entries are matched by position, so their order must be that of the fields in UninstallView.
const UninstallView kInteractiveView = {ConfirmUninstall,    ShowUninstallRefusal,  OpenProgressWindow,
                                        ShowProgressStage,   ShowProgressPosition,  AskToCloseHolders,
                                        CloseProgressWindow, ShowUninstallEnd,      RestartAfterUninstall,
                                        ShowProgramLeft};

}  // namespace

const UninstallView& UninstallViewFor(bool silent) { return silent ? kNoUninstallView : kInteractiveView; }
