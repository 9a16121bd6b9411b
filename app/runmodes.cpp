#include "app/runmodes.h"

#include <objbase.h>
#include <stdlib.h>
#include <string.h>

#include "app/globals.h"
#include "lang/messages.h"
#include "res/resource.h"
#include "util/helpers.h"
#include "util/log.h"
#include "util/sysload.h"
#include "util/text.h"

const char kSetupUnusableText[] =
    "Cannot set up Quonzel in %s: the name of its folder cannot be used. Nothing was changed.";

HMODULE LoadRichEditLibrary() { return LoadSystemLibrary("riched32.dll"); }

HRESULT InitializeComWithoutWindow()
{
    typedef HRESULT(WINAPI * CoInitializeExFn)(LPVOID, DWORD);
    CoInitializeExFn initialize = (CoInitializeExFn)(void*)SystemEntry("ole32.dll", "CoInitializeEx");
    return initialize ? initialize(NULL, COINIT_MULTITHREADED) : CoInitialize(NULL);
}

HFONT CreateBoldFont()
{
    return CreateFontA(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
}

bool SfxcmdSetsSilent()
{
    char buffer[1024];
    buffer[0] = 0;
    DWORD n = GetEnvironmentVariableA("sfxcmd", buffer, sizeof buffer);
    if (n < sizeof buffer) {
        buffer[n] = 0;
        return SfxcmdAsksSilent(buffer);
    }
    // Longer than the buffer: n is the size it needs; read it whole.
    char* whole = (char*)malloc(n);
    if (!whole) return false;
    DWORD got = GetEnvironmentVariableA("sfxcmd", whole, n);
    bool silent = false;
    if (got < n) {
        whole[got] = 0;
        silent = SfxcmdAsksSilent(whole);
    }
    free(whole);
    return silent;
}

void PauseForScript() { Sleep(2000); }

void PerformSwitch(SwitchAction action, void*)
{
    switch (action) {
    case kSwitchSilent:
        SilentMode = true;
        break;
    case kSwitchWait:
        PauseForScript();
        break;
    case kSwitchWarning:
        ShowWarning();
        break;
    case kSwitchSetup:
    case kSwitchLog:  // opened once the mode is known
    case kSwitchOther:
        break;
    }
}

bool ComposeWarningText(char* dst, size_t size, const char* programPath)
{
    const char* done = LoadMessage(IDS_UNINSTALL_DONE);
    char english[512];
    // The second line's format asks for the path and nothing else.
    const char* format = LoadSingleNameFormat(IDS_DELETE_MANUALLY, english, sizeof english, "%s");
    if (!FormatText(dst, size, "%s\n", done)) return false;
    size_t used = strlen(dst);
    return FormatText(dst + used, size - used, format, programPath);
}

void ShowWarning()
{
    char path[1024];
    (void)GetProgramPath(path, sizeof path);  // empty when it does not fit
    char text[512];
    (void)ComposeWarningText(text, sizeof text, path);
    (void)MessageBoxA(NULL, text, LoadMessage(IDS_UNINSTALL_CAPTION), MB_ICONINFORMATION | MB_SETFOREGROUND);
}

bool ConfirmSetupFolder()
{
    char path[1024];
    // A path that does not fit names no sibling at all: nothing to refuse.
    if (!GetProgramPath(path, sizeof path) || HasExactAnsiForm(path)) return true;
    char folder[1024];
    WCHAR wideFolder[1024];
    (void)GetProgramFolder(folder, sizeof folder);
    (void)GetProgramFolderW(wideFolder, sizeof wideFolder / sizeof wideFolder[0]);
    LogActionWide("refused, no exact ANSI name for the folder", wideFolder);
    (void)ShowWideNameMessage(IDS_SETUP_UNUSABLE, kSetupUnusableText, folder, wideFolder, IDS_DISPLAY_NAME,
                              MB_ICONERROR);
    return false;
}
