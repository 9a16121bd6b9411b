// The program's entry: start-up, the run modes, release. The exit code tells
// a deployment tool how an uninstall ended; every other mode ends with 0.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <string.h>

#include "app/commandline.h"
#include "app/exitcodes.h"
#include "app/lifetime.h"
#include "app/runmodes.h"
#include "app/switches.h"
#include "app/uninstallview.h"
#include "integration/integration.h"
#include "lang/messages.h"
#include "res/names.h"
#include "setupui/dialogs.h"
#include "uninstall/installfolder.h"
#include "uninstall/uninstall.h"
#include "util/helpers.h"
#include "util/log.h"
#include "util/sysload.h"

// The interactive setup: the dialogs and what only they need, the rich
// edit control, the icon and the bold font.
static void RunSetupDialogs(SetupRun& run)
{
    HMODULE richEdit = LoadRichEditLibrary();
    run.DialogIcon = LoadIconA(ResourceModule, "KVXICON");
    run.BoldFont = CreateBoldFont();
    // -1: the dialog could not be made, so nothing was applied: the user
    // hears why, and no completion dialog reports success.
    INT_PTR accepted = DialogBoxParamA(ResourceModule, kSetupDialog, NULL, SetupDialogProc, (LPARAM)&run);
    if (accepted == -1) ReportNoSetupDialog(GetLastError());
    if (accepted != 0 && accepted != -1) {
        (void)DialogBoxParamA(ResourceModule, kDoneDialog, NULL, DoneDialogProc, (LPARAM)&run);
        if (run.OpenAfterSetup[0])
            (void)ShellExecuteA(NULL, "open", run.OpenAfterSetup, NULL, "", SW_SHOWNORMAL);
    }
    if (richEdit) (void)FreeLibrary(richEdit);
    (void)DeleteObject(run.BoldFont);
}

// Setup is the one mode that needs COM: the links are shell objects. The
// dialogs may also open the help viewer and documents, and take OLE.
static void RunSetup(SetupRun& run, bool silent)
{
    if (silent) {
        HRESULT com = InitializeComWithoutWindow();
        ApplyStoredSetup(run.OpenAfterSetup);  // no window at all: the one silent road
        if (SUCCEEDED(com)) CoUninitialize();
    } else {
        HRESULT ole = OleInitialize(NULL);
        RunSetupDialogs(run);
        if (SUCCEEDED(ole)) OleUninitialize();
    }
}

// The log switch's file, or the default name for none. A name that does not
// fit is not cut into another file's name: then there is no log. A line not
// understood may have been read wrong in the name too: its log takes a new
// file in the temporary folder, never an existing one.
static void OpenLogOf(const RunFlags& flags, RunMode mode)
{
    if (mode == kRunNotUnderstood) {
        (void)OpenLog(NULL);
        return;
    }
    WCHAR file[1024];
    // Never onto the list, the program or a listed file: that run has no log.
    if (Utf8ToWide(flags.LogValue, flags.LogLength, file, sizeof file / sizeof file[0]))
        (void)OpenLog(file, MayTakeLog);
}

// The word that made the line not understood, as it stands (a word longer
// than the buffer is logged cut).
static void LogUnknownSwitch(const RunFlags& flags)
{
    if (!flags.Unknown) {
        LogAction("refused, more waits and warnings than a script writes, nothing done", "");
        return;
    }
    WCHAR word[256];
    size_t n = flags.UnknownLength < 255 ? flags.UnknownLength : 255;
    while (!Utf8ToWide(flags.Unknown, n, word, 256) && n > 0) --n;  // cut inside a character
    LogActionWide("refused, a switch not understood, nothing done", word);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // Before anything is loaded: nothing may come from beside the program.
    RestrictLibrarySearch();
    // Built first and torn down last; it loads the language module and file.
    ProcessLifetime lifetime(instance, NULL, "uninstall.lng");
    SetupRun run = {};
    const RunFlags flags = ReadRunSwitches(SwitchTextUtf8());
    const RunMode mode = DecideRunMode(flags);
    if (flags.Log && mode != kRunNone) {
        OpenLogOf(flags, mode);
        LogRunHeader(WholeCommandLine(), flags.Silent);
    }
    int exitCode = kExitSuccess;
    switch (mode) {
    case kRunSetup:
        // Before the first window or registry write.
        if (ConfirmSetupFolder(flags.Silent)) RunSetup(run, flags.Silent);
        break;
    case kRunUninstall: {
        exitCode = ExitCodeOf(RunUninstall(UninstallViewFor(flags.Silent)));
        break;
    }
    case kRunNone:
        PerformActions(flags);
        break;
    case kRunNotUnderstood:
        LogUnknownSwitch(flags);
        exitCode = kExitBadCommandLine;
        break;
    }
    CloseLog((unsigned long)exitCode);
    return exitCode;
}
