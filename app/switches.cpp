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

static bool IsSwitchSeparator(char c) { return c == '/' || c == '-'; }

const SwitchRow kSwitchRows[] = {
    {"setup", false, true, false, kSwitchSetup},
    {"s", true, false, false, kSwitchSilent},
    {"wait", false, true, false, kSwitchWait},
    {"warning", false, true, false, kSwitchWarning},
    {"log", false, false, true, kSwitchLog},
    {"norestart", false, false, false, kSwitchNoRestart},
};
const size_t kSwitchRowCount = sizeof kSwitchRows / sizeof kSwitchRows[0];

static bool RowMatches(const SwitchRow& row, const char* word)
{
    size_t n = strlen(row.Word);
    return StartsWithNoCase(word, row.Word) && !(row.NoLetterAfter && IsLetter(word[n]));
}

static const SwitchRow* FindRow(const char* word)
{
    for (size_t i = 0; i < kSwitchRowCount; ++i)
        if (RowMatches(kSwitchRows[i], word)) return &kSwitchRows[i];
    return NULL;
}

SwitchAction ClassifySwitchWord(const char* word)
{
    const SwitchRow* row = FindRow(word);
    return row ? row->Action : kSwitchOther;
}

int SwitchCountOf(SwitchAction action)
{
    for (size_t i = 0; i < kSwitchRowCount; ++i)
        if (kSwitchRows[i].Action == action) return kSwitchRows[i].CountsTowardMode ? 1 : 0;
    return 1;  // a word not understood
}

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
    const SwitchRow* row = FindRow(word);
    *action = row ? row->Action : kSwitchOther;
    if (wordStart) *wordStart = word;
    if (row && row->TakesValue) {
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
        if (IsSwitchSeparator(*p) && ClassifySwitchWord(p + 1) == kSwitchSilent) return true;
    return false;
}

// A word not understood, as the log names it: up to the next blank or separator.
static size_t UnknownWordLength(const char* word)
{
    const char* p = word;
    while (*p && !IsBlank(*p) && !IsSwitchSeparator(*p)) ++p;
    return (size_t)(p - word);
}

static void AddPerformedAction(RunFlags& flags, SwitchAction action)
{
    if (flags.ActionCount == kMaxPerformedActions) {
        flags.TooManyActions = true;
        return;
    }
    flags.Actions[flags.ActionCount++] = action;
}

RunFlags ReadSwitches(const char* line, const char* sfxcmd)
{
    RunFlags flags;
    memset(&flags, 0, sizeof flags);
    flags.Silent = SfxcmdAsksSilent(sfxcmd);
    SwitchAction action;
    const char* word;
    for (const char* p = line; (p = NextSwitch(p, &action, &word)) != NULL;) {
        flags.Count += SwitchCountOf(action);
        switch (action) {
        case kSwitchSetup:
            flags.Setup = true;
            break;
        case kSwitchSilent:
            flags.Silent = true;
            break;
        case kSwitchLog:
            flags.Log = true;
            (void)ReadLogValue(word, &flags.LogValue, &flags.LogLength);
            break;
        case kSwitchWait:
        case kSwitchWarning:
            AddPerformedAction(flags, action);
            break;
        case kSwitchNoRestart:  // a silent run never restarts Windows, so nothing to stop
            break;
        case kSwitchOther:
            if (!flags.Unknown) {
                flags.Unknown = word;
                flags.UnknownLength = UnknownWordLength(word);
            }
            break;
        }
    }
    return flags;
}

RunMode DecideRunMode(const RunFlags& flags)
{
    if (flags.Setup) return kRunSetup;
    if (flags.Unknown || flags.TooManyActions) return kRunNotUnderstood;
    if (flags.Count == 0) return kRunUninstall;
    return kRunNone;
}
