#include "app/runmodes.h"

#include <stdlib.h>
#include <string.h>

#include "lang/messages.h"
#include "res/resource.h"
#include "util/helpers.h"
#include "util/log.h"
#include "util/sysload.h"
#include "util/text.h"

const char kSetupUnusableText[] =
    "Cannot set up Quonzel in %s: the name of its folder cannot be used. Nothing was changed.";
const char kSetupNoDialogText[] = "Cannot show the setup dialog: %s\nNothing was changed.";

HMODULE LoadRichEditLibrary() { return LoadSystemLibrary("riched32.dll"); }

// The screen's pixels per logical inch; 96 where it cannot be read.
static int SystemDpi()
{
    HDC screen = GetDC(NULL);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) (void)ReleaseDC(NULL, screen);
    return dpi > 0 ? dpi : 96;
}

HFONT CreateBoldFont()
{
    // 12 pixels at 96 DPI, as tall beside the dialog's text at every scale.
    return CreateFontA(-MulDiv(12, SystemDpi(), 96), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
}

RunFlags ReadRunSwitches(const char* line)
{
    char buffer[1024];
    DWORD n = GetEnvironmentVariableA("sfxcmd", buffer, sizeof buffer);
    if (n < sizeof buffer) {
        buffer[n] = 0;  // not set: empty
        return ReadSwitches(line, buffer);
    }
    // Longer than the buffer: n is the size it needs; read it whole. Without
    // the memory for it the variable asks nothing.
    char* whole = (char*)malloc(n);
    DWORD got = whole ? GetEnvironmentVariableA("sfxcmd", whole, n) : 0;
    if (whole) whole[got < n ? got : 0] = 0;
    RunFlags flags = ReadSwitches(line, whole ? whole : "");
    free(whole);
    return flags;
}

void PauseForScript() { Sleep(2000); }

void PerformActions(const RunFlags& flags)
{
    for (int i = 0; i < flags.ActionCount; ++i) {
        if (flags.Actions[i] == kSwitchWait) {
            PauseForScript();
        } else if (flags.Actions[i] == kSwitchWarning) {
            char path[1024];
            (void)GetProgramPath(path, sizeof path);  // empty when it does not fit
            ShowWarning(path);
        }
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

void ShowWarning(const char* programPath)
{
    char text[512];
    (void)ComposeWarningText(text, sizeof text, programPath);
    (void)MessageBoxA(NULL, text, LoadMessage(IDS_UNINSTALL_CAPTION), MB_ICONINFORMATION | MB_SETFOREGROUND);
}

bool DescribeSystemError(DWORD error, char* dst, size_t size)
{
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error, 0, dst,
                             (DWORD)size, NULL);
    if (n == 0 || !*TrimTrailingSpace(dst)) return FormatText(dst, size, "error %lu", (unsigned long)error);
    return true;
}

void ReportNoSetupDialog(DWORD error)
{
    char cause[512];
    (void)DescribeSystemError(error, cause, sizeof cause);  // a cut cause still informs
    // Without a display no box can be made either; nothing else is left to try.
    (void)ShowNameMessage(IDS_SETUP_NO_DIALOG, kSetupNoDialogText, cause, IDS_DISPLAY_NAME, MB_ICONERROR);
}

bool ConfirmSetupFolder(bool silent)
{
    char path[1024];
    // A path that does not fit names no sibling at all: nothing to refuse.
    if (!GetProgramPath(path, sizeof path) || HasExactAnsiForm(path)) return true;
    char folder[1024];
    WCHAR wideFolder[1024];
    (void)GetProgramFolder(folder, sizeof folder);
    (void)GetProgramFolderW(wideFolder, sizeof wideFolder / sizeof wideFolder[0]);
    LogActionWide("refused, no exact ANSI name for the folder", wideFolder);
    if (silent) return false;
    (void)ShowWideNameMessage(IDS_SETUP_UNUSABLE, kSetupUnusableText, folder, wideFolder, IDS_DISPLAY_NAME,
                              MB_ICONERROR);
    return false;
}
