// Reading the switches of the command line and of the installer's sfxcmd
// variable, and the choice of the run mode. Free of windows.h.
#pragma once
#include <stddef.h>

enum SwitchAction {
    kSwitchSetup,    // "setup": setup mode after all switches were read
    kSwitchSilent,   // S: SilentMode
    kSwitchWait,     // "wait": pause 2 seconds
    kSwitchWarning,  // "warning": tell the user to delete the program by hand
    kSwitchLog,      // "log", "log=<file>" or log="<file>": write the run's log
    kSwitchOther,    // any other word, the empty one included
};

// The action of the switch word that starts at word (after its / or -).
SwitchAction ClassifySwitchWord(const char* word);
// What a switch adds to the switch count: 0 for S and log, 1 for all others.
int SwitchCountOf(SwitchAction action);

// Finds the next switch at or after position. Returns where the search goes
// on (the first character of the word; after its value for log), or 0 when
// there is none. wordStart (may be 0) takes the first character of the word.
const char* NextSwitch(const char* position, SwitchAction* action, const char** wordStart = 0);
// The value of the log word at word: after "=", up to the closing quote of a
// quoted value (a / or - inside starts no switch) or the next blank of an
// unquoted one. Returns the end of the switch; *length 0 when it has none.
const char* ReadLogValue(const char* word, const char** value, size_t* length);

// The text after the program's own name on a whole command line, blanks
// after it skipped: a quoted name up to its closing quote; an unquoted one
// that is the program's own path (which may hold blanks: entries of earlier
// versions were written so) whole; any other name up to the first blank.
const char* CommandTail(const char* line, const char* programPath);

// True when sfxcmd holds a / or - followed by s or S and then no letter.
bool SfxcmdAsksSilent(const char* sfxcmd);

struct SwitchSummary {
    bool Setup;   // the setup word was seen
    bool Silent;  // S on the line or in sfxcmd
    int Count;    // switches other than S and log
    bool Log;              // the log word was seen
    const char* LogValue;  // its file, in the line read (LogLength 0: none)
    size_t LogLength;
};

// Called for every switch, in the order they stand on the line, at once.
typedef void (*SwitchHandler)(SwitchAction action, void* context);

// Reads every switch of line (any length), calling handler (may be 0) for
// each as it is read; silent starts as given (from sfxcmd).
SwitchSummary ReadSwitches(const char* line, bool silent, SwitchHandler handler, void* context);

enum RunMode {
    kRunNone,       // wait or warning did their work while being read
    kRunSetup,      // setup and completion dialogs
    kRunUninstall,  // no switch at all, or only S
};

RunMode DecideRunMode(const SwitchSummary& summary);
