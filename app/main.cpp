// The program's entry: start-up, the run modes, release. Exit code 0 always.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include "app/globals.h"
#include "app/runmodes.h"
#include "app/switches.h"
#include "lang/language.h"
#include "lang/messages.h"
#include "setupui/dialogs.h"
#include "setupui/help.h"
#include "uninstall/uninstall.h"
#include "util/initorder.h"

// First built and last torn down: the help viewer is closed after all else.
static UnloadHelpSystem TheHelpUnloader QZ_INIT_ORDER(kInitUnloadHelpSystem);

static void RunSetup()
{
    // -1 (the dialog could not be made) goes on as after acceptance.
    if (DialogBoxParamA(ResourceModule, "SETUPDLG", NULL, SetupDialogProc, 0) == 0) return;
    (void)DialogBoxParamA(ResourceModule, "DONEDLG", NULL, DoneDialogProc, 0);
    if (OpenAfterSetup[0] && !SilentMode) (void)ShellExecuteA(NULL, "open", OpenAfterSetup, NULL, "", SW_SHOWNORMAL);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    LoadLanguageModule(TheExtResource, instance, NULL);
    LoadLanguageFile(TheLanguage, "uninstall.lng");
    (void)OleInitialize(NULL);
    HMODULE richEdit = LoadRichEditLibrary();
    DialogIcon = LoadIconA(ResourceModule, "KVXICON");
    BoldFont = CreateBoldFont();

    if (SfxcmdSetsSilent()) SilentMode = true;
    SwitchSummary switches = ReadSwitches(commandLine ? commandLine : "", SilentMode, PerformSwitch, NULL);
    switch (DecideRunMode(switches)) {
    case kRunSetup:
        RunSetup();
        break;
    case kRunUninstall:
        (void)RunUninstall();
        break;
    case kRunNone:
        break;
    }

    if (richEdit) (void)FreeLibrary(richEdit);
    OleUninitialize();
    (void)DeleteObject(BoldFont);
    return 0;
}
