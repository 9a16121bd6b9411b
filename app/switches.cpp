#include "app/switches.h"

#include <stddef.h>
#include <string.h>

#include "util/chars.h"

// ASCII only, as the C library does in the "C" locale the program runs in.
static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Case-insensitive prefix comparison: trailing text after the word does not matter.
static bool StartsWithNoCase(const char* text, const char* word)
{
    for (; *word; ++text, ++word)
        if (LowerAscii(*text) != *word) return false;
    return true;
}

static bool StartsWithNoCase(const char* text, const char* prefix, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
    return true;
}

static bool IsSilentWord(const char* word) { return LowerAscii(word[0]) == 's' && !IsLetter(word[1]); }

static bool IsSwitchSeparator(char c) { return c == '/' || c == '-'; }

SwitchAction ClassifySwitchWord(const char* word)
{
    if (StartsWithNoCase(word, "setup")) return kSwitchSetup;
    if (IsSilentWord(word)) return kSwitchSilent;
    if (StartsWithNoCase(word, "wait")) return kSwitchWait;
    if (StartsWithNoCase(word, "warning")) return kSwitchWarning;
    if (StartsWithNoCase(word, "log")) return kSwitchLog;
    return kSwitchOther;
}

// S and log change how a run goes, not which mode runs.
int SwitchCountOf(SwitchAction action) { return action == kSwitchSilent || action == kSwitchLog ? 0 : 1; }

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

const char* ReadLogValue(const char* word, const char** value, size_t* length)
{
    const char* p = word + 3;  // "log"
    while (IsLetter(*p)) ++p;  // "logfile" is the log word too
    *value = p;
    *length = 0;
    if (*p != '=') return p;
    ++p;
    if (*p == '"') {
        const char* start = ++p;
        while (*p && *p != '"') ++p;
        *value = start;
        *length = (size_t)(p - start);
        return *p ? p + 1 : p;
    }
    *value = p;
    while (*p && !IsBlank(*p)) ++p;
    *length = (size_t)(p - *value);
    return p;
}

const char* NextSwitch(const char* position, SwitchAction* action, const char** wordStart)
{
    while (*position && !IsSwitchSeparator(*position)) ++position;
    if (!*position) return NULL;
    const char* word = position + 1;
    *action = ClassifySwitchWord(word);
    if (wordStart) *wordStart = word;
    if (*action == kSwitchLog) {
        const char* value;
        size_t length;
        return ReadLogValue(word, &value, &length);
    }
    return word;
}

const char* CommandTail(const char* line, const char* programPath)
{
    const char* p = line;
    size_t own = programPath ? strlen(programPath) : 0;
    if (*p == '"') {
        for (++p; *p && *p != '"'; ++p) {
        }
        if (*p) ++p;
    } else if (own && StartsWithNoCase(p, programPath, own) && (!p[own] || IsBlank(p[own]))) {
        p += own;
    } else {
        while (*p && !IsBlank(*p)) ++p;
    }
    while (IsBlank(*p)) ++p;
    return p;
}

bool SfxcmdAsksSilent(const char* sfxcmd)
{
    for (const char* p = sfxcmd; *p; ++p)
        if (IsSwitchSeparator(*p) && IsSilentWord(p + 1)) return true;
    return false;
}

RunFlags ReadSwitches(const char* line, const char* sfxcmd, SwitchHandler handler, void* context)
{
    RunFlags flags = {false, SfxcmdAsksSilent(sfxcmd), 0, false, NULL, 0};
    SwitchAction action;
    const char* word;
    for (const char* p = line; (p = NextSwitch(p, &action, &word)) != NULL;) {
        if (action == kSwitchSetup) flags.Setup = true;
        if (action == kSwitchLog) {
            flags.Log = true;
            (void)ReadLogValue(word, &flags.LogValue, &flags.LogLength);
        }
        if (action == kSwitchSilent) flags.Silent = true;
        flags.Count += SwitchCountOf(action);
        if (handler) handler(action, context);
    }
    return flags;
}

RunMode DecideRunMode(const RunFlags& flags)
{
    if (flags.Setup) return kRunSetup;
    if (flags.Count == 0) return kRunUninstall;
    return kRunNone;
}
