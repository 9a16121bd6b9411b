#include "lang/language.h"

#include <windows.h>
#include <string.h>

#include "fileio/file.h"
#include "lang/messages.h"
#include "lang/textlimits.h"
#include "util/leadbytes.h"
#include "util/programpath.h"
#include "util/text.h"

LanguageResources TheLanguage;

void EndForLackOfMemory()
{
    // Nothing catches this: the process ends abnormally, carrying 8.
    RaiseException(8, EXCEPTION_NONCONTINUABLE, 0, NULL);
    ExitProcess(8);
}

// The file's path: name itself when it holds a backslash, else name in the
// program's folder. False when there is none or it does not fit.
static bool BuildLanguageFilePath(const char* name, char* path, size_t size)
{
    if (strchr(name, '\\')) return CopyText(path, size, name);
    return BuildSiblingPath(name, path, size);
}

static void LoadBody(LanguageResources& object, const char* name)
{
    char path[1024];
    if (!BuildLanguageFilePath(name, path, sizeof path)) return;
    File file;
    if (!file.OpenForReading(path)) return;
    // The file is read by the characters of the system's code page, the one
    // its texts are shown in.
    (void)LoadBodyFrom(object, file, LeadByteFlags());
}

// Right to left when the language module carries an "RTL" dialog, or the
// file maps "LTR" to "RTL".
static bool DecideRightToLeft(const LanguageResources& object)
{
    if (FindResourceA(ResourceModule, "RTL", MAKEINTRESOURCEA(5) /* RT_DIALOG */)) return true;
    char direction[kDirectionSize];
    TranslateWith(object, direction, sizeof direction, "LTR", "LTR", kKindDialog);
    return strcmp(direction, "RTL") == 0;
}

void LoadLanguageFile(LanguageResources& object, const char* name)
{
    ArrayOutOfMemory = EndForLackOfMemory;
    object.Reset();
    LoadBody(object, name);
    object.RightToLeft = DecideRightToLeft(object);
}

bool HasLanguageFile()
{
    return TheLanguage.Text != NULL;
}

bool IsRightToLeft()
{
    return TheLanguage.RightToLeft;
}

void TranslateText(char* dst, size_t dstSize, const char* text, const char* context, int kind)
{
    TranslateWith(TheLanguage, dst, dstSize, text, context, kind);
}
