#include "lang/messages.h"

#include <wchar.h>

#include "lang/language.h"
#include "lang/textlimits.h"
#include "res/resource.h"
#include "util/platform.h"
#include "util/programpath.h"
#include "util/text.h"

HMODULE ResourceModule;
HMODULE ProgramInstance;

LanguageModule TheLanguageModule;

// The language module's full path in the folder of base (the program's
// own path when base is NULL); false when it does not fit.
static bool BuildModulePath(const char* base, char* path, size_t size)
{
    if (base) return BuildSiblingOf(base, "kvxlng.dll", path, size);
    return BuildSiblingPath("kvxlng.dll", path, size);
}

// The module's messages, read when it is freed: the module's file goes
// with the installation, its texts stay with the run to its end, so they
// are static.
enum { kFirstMessage = IDS_DISPLAY_NAME, kMessageCount = IDS_LAST_MESSAGE - IDS_DISPLAY_NAME + 1 };
static char KeptMessages[kMessageCount][kMessageSize];
static bool MessagesKept;

static void KeepModuleMessages(HMODULE module)
{
    for (int i = 0; i < kMessageCount; ++i)
        if (LoadStringA(module, kFirstMessage + i, KeptMessages[i], kMessageSize) == 0) KeptMessages[i][0] = 0;
    MessagesKept = true;
}

// The module's own text of id into buffer; false when it has none.
static bool LoadModuleMessage(int id, char* buffer)
{
    int i = id - kFirstMessage;
    if (MessagesKept && i >= 0 && i < kMessageCount) {
        if (!KeptMessages[i][0]) return false;
        (void)CopyText(buffer, kMessageSize, KeptMessages[i]);
        return true;
    }
    return LoadStringA(ResourceModule, id, buffer, kMessageSize) != 0;
}

void LoadLanguageModule(LanguageModule& object, HINSTANCE instance, const char* path)
{
    FreeLanguageModule(object);
    char modulePath[1024];
    // Only ever by full path: a cut or bare name could load another DLL.
    HMODULE module = NULL;
    if (BuildModulePath(path, modulePath, sizeof modulePath)) module = LoadLibraryA(modulePath);
    object.Loaded = module != NULL;
    ResourceModule = module ? module : instance;
    ProgramInstance = instance;
}

static void UnloadModule(LanguageModule& object)
{
    (void)FreeLibrary(ResourceModule);
    ResourceModule = ProgramInstance;
    object.Loaded = false;
}

void FreeLanguageModule(LanguageModule& object)
{
    MessagesKept = false;
    if (object.Loaded) UnloadModule(object);
}

void ReleaseLanguageModuleFile(LanguageModule& object)
{
    if (!object.Loaded) return;
    KeepModuleMessages(ResourceModule);
    UnloadModule(object);
}

// Static, so that a message outlives the call that loads it: a caller holds
// several at once (a box's text and its caption), each until eight more
// were loaded.
enum { kRingSize = 8 };
static char MessageRing[kRingSize][kMessageSize];
static int RingIndex;

char* LoadMessage(int id)
{
    if (++RingIndex == kRingSize) RingIndex = 0;
    char* buffer = MessageRing[RingIndex];
    buffer[0] = 0;
    if (HasLanguageFile()) {
        // The language file translates the program's own English texts.
        (void)LoadStringA(ProgramInstance, id, buffer, kMessageSize);
    } else if (!LoadModuleMessage(id, buffer)) {
        buffer[0] = 0;
        (void)LoadStringA(ProgramInstance, id, buffer, kMessageSize);
    }
    TranslateText(buffer, kMessageSize, buffer, NULL, kKindMessage);
    return buffer;
}

const char* LoadSingleNameFormat(int id, char* own, size_t ownSize, const char* fallback)
{
    const char* translated = LoadMessage(id);
    if (HasSingleStringConversion(translated)) return translated;
    own[0] = 0;
    (void)LoadStringA(ProgramInstance, id, own, (int)ownSize);
    return HasSingleStringConversion(own) ? own : fallback;
}

enum { kBoxTextSize = 1600 };

// ANSI text appended at wide[used]; the new length (a cut text still informs).
static size_t AppendAnsi(WCHAR* wide, size_t used, const char* text)
{
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, wide + used, (int)(kBoxTextSize - used));
    if (n > 0) return used + n - 1;
    wide[kBoxTextSize - 1] = 0;
    return wcslen(wide);
}

int ShowNameMessage(int id, const char* english, const char* name, int captionId, UINT type)
{
    char own[kMessageSize];
    const char* format = LoadSingleNameFormat(id, own, sizeof own, english);
    char text[kBoxTextSize];
    (void)FormatText(text, sizeof text, format, name);  // a cut message still informs
    return MessageBoxA(NULL, text, LoadMessage(captionId), type | MB_SETFOREGROUND);
}

int ShowWideNameMessage(int id, const char* english, const char* name, const WCHAR* wideName, int captionId,
                        UINT type)
{
    if (!IsNtFamily() || !wideName || !wideName[0]) return ShowNameMessage(id, english, name, captionId, type);
    char own[kMessageSize];
    char before[kMessageSize];
    char after[kMessageSize];
    // The fallback is a single-name format: it always splits.
    if (!SplitNameFormat(LoadSingleNameFormat(id, own, sizeof own, english), before, sizeof before, after,
                         sizeof after))
        (void)SplitNameFormat(english, before, sizeof before, after, sizeof after);
    WCHAR text[kBoxTextSize];
    text[0] = 0;
    size_t used = AppendAnsi(text, 0, before);
    size_t n = wcslen(wideName);
    if (n > kBoxTextSize - 1 - used) n = kBoxTextSize - 1 - used;
    wmemcpy(text + used, wideName, n);
    text[used + n] = 0;
    (void)AppendAnsi(text, used + n, after);
    WCHAR caption[kMessageSize];
    if (MultiByteToWideChar(CP_ACP, 0, LoadMessage(captionId), -1, caption, kMessageSize) == 0) caption[0] = 0;
    return MessageBoxW(NULL, text, caption, type | MB_SETFOREGROUND);
}
