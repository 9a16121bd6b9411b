// Reading the switches of the command line and of the installer's sfxcmd
// variable, and the choice of the run mode. Free of windows.h.
#pragma once
#include <stddef.h>

enum SwitchAction {
    kSwitchSetup,    // "setup": setup mode after all switches were read
    kSwitchSilent,   // S: a silent run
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

// What the switches decide for the whole run, read once and passed on:
// nothing else holds a run-wide flag.
struct RunFlags {
    // The setup word was seen: setup runs, uninstall never.
    bool Setup;
    // S on the line or in sfxcmd: no question is asked, and setup shows no
    // window at all (it never makes its dialogs).
    bool Silent;
    // Switches other than S and log; 0 (with Setup off) means uninstall.
    int Count;
    // The log word was seen: the run writes its log.
    bool Log;
    // Its file, in the line read; LogLength 0: none given (a default name).
    const char* LogValue;
    size_t LogLength;
};

// Called for every switch, in the order they stand on the line, at once.
typedef void (*SwitchHandler)(SwitchAction action, void* context);

// Reads every switch of line (any length) and the S switch of the
// installer's sfxcmd text ("" when it is not set), calling handler (may be
// 0) for each switch of line as it is read.
RunFlags ReadSwitches(const char* line, const char* sfxcmd, SwitchHandler handler, void* context);

enum RunMode {
    kRunNone,       // wait or warning did their work while being read
    kRunSetup,      // setup and completion dialogs
    kRunUninstall,  // no switch at all, or only S
};

RunMode DecideRunMode(const RunFlags& flags);
