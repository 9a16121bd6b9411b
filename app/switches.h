// Reading the switches of the command line and of the installer's sfxcmd
// variable, and the choice of the run mode. Free of windows.h.
#pragma once
#include <stddef.h>

enum SwitchAction {
    kSwitchSetup,      // "setup": setup mode after all switches were read
    kSwitchSilent,     // S: a silent run
    kSwitchWait,       // "wait": pause 2 seconds
    kSwitchWarning,    // "warning": tell the user to delete the program by hand
    kSwitchLog,        // "log", "log=<file>" or log="<file>": write the run's log
    kSwitchNoRestart,  // "norestart": deployment tools add it; a silent run never restarts Windows
    kSwitchOther,      // any other word, the empty one included: a command line not understood
};

// One row of the switch table: a new switch is one more row.
struct SwitchRow {
    const char* Word;       // matched case-insensitively against the word's start
    bool NoLetterAfter;     // the word's letters must end there (S: "s1" is S, "sx" is not)
    bool CountsTowardMode;  // a word that counts makes the run no uninstall
    bool TakesValue;        // "=<value>" may follow (the log's file)
    SwitchAction Action;
};
// The rows in the order they are tried; a word no row matches is kSwitchOther.
extern const SwitchRow kSwitchRows[];
extern const size_t kSwitchRowCount;

// The action of the switch word that starts at word (after its / or -).
SwitchAction ClassifySwitchWord(const char* word);
// What a switch adds to the switch count: 1 for a row that counts and for
// a word not understood, 0 for the others (S, log, norestart).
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

// The actions main performs after the reading, in the order they stand on
// the line: the waits and warnings. More than this many is a line no
// script writes: it is taken as not understood, and none is performed.
enum { kMaxPerformedActions = 8 };

// What the switches decide for the whole run, read once and passed on:
// nothing else holds a run-wide flag.
struct RunFlags {
    // The setup word was seen: setup runs, uninstall never.
    bool Setup;
    // S on the line or in sfxcmd: no question is asked, and setup shows no
    // window at all (it never makes its dialogs).
    bool Silent;
    // Switches that count toward the mode; 0 (with Setup off) means uninstall.
    int Count;
    // The log word was seen: the run writes its log.
    bool Log;
    // Its file, in the line read; LogLength 0: none given (a default name).
    const char* LogValue;
    size_t LogLength;
    // The first word no row matches (NULL: every word was understood), and
    // its length up to the next blank, / or -.
    const char* Unknown;
    size_t UnknownLength;
    // The waits and warnings in their order, for main to perform.
    SwitchAction Actions[kMaxPerformedActions];
    int ActionCount;
    bool TooManyActions;  // more than kMaxPerformedActions: none is performed
};

// Reads every switch of line (any length) and the S switch of the
// installer's sfxcmd text ("" when it is not set). Nothing is done while
// reading: the flags and the actions to perform come back.
RunFlags ReadSwitches(const char* line, const char* sfxcmd);

enum RunMode {
    kRunNone,            // wait or warning, performed by main
    kRunSetup,           // setup and completion dialogs
    kRunUninstall,       // no switch at all, or only S, log and norestart
    kRunNotUnderstood,   // a word no row matches, without setup: nothing runs
};

RunMode DecideRunMode(const RunFlags& flags);
