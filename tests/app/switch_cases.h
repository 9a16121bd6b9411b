// The switch table as cases: command line, sfxcmd, the actions in order and
// the run mode. Shared by the native tests of the parser and the tests of
// the same code built for Windows.
#pragma once
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

#include "app/switches.h"

// Pairs switch text with the results expected from reading it, and gives tests two helpers that
// put the parser's output into vectors they can compare. A row holds two inputs, line and sfxcmd,
// followed by the expected results. SwitchesOf walks a line with NextSwitch and yields what a row
// lists in actions, while PerformedOf copies the shorter list kept in a RunFlags. The rows are
// filled by position, so a field added or moved here means changing every row.
struct SwitchCase {
    const char* name;
    // A slash or hyphen starts a switch even in the middle of a word: "/setup-s" gives
    // kSwitchSetup and then kSwitchSilent.
    const char* line;
    // Affects silent alone: no row expects an action or another mode from it. "-s2" makes the run
    // silent, "-silent" does not, and "-setup" leaves the mode at kRunUninstall.
    const char* sfxcmd;
    // Switches found in line, in order of appearance, including those that count leaves out.
    std::vector<SwitchAction> actions;
    // Entries of actions other than kSwitchSilent, kSwitchLog and kSwitchNoRestart. "/s /log=...
    // /wait" lists three actions but counts 1; an unknown switch counts too, so "/wait /x" gives
    // 2.
    int count;
    // True when either line or sfxcmd holds the S switch, whatever the mode.
    bool silent;
    // Setup wins over everything, even an unknown switch beside it. Otherwise an unknown switch
    // gives kRunNotUnderstood, a wait or warning gives kRunNone, and what remains, including an
    // empty line, gives kRunUninstall.
    RunMode mode;
};

inline const std::vector<SwitchCase>& SwitchCases()
{
    // Built once, on the first call, and shared by later callers. The log rows fix where a value
    // ends: inside quotes, hyphens and slashes start no switch, but an unquoted value stops at the
    // blank, so in "/log=C:\my logs\a-b.log" the "-b.log" becomes kSwitchOther.
    static const std::vector<SwitchCase> cases = {
        {"no command line", "", "", {}, 0, false, kRunUninstall},
        {"slash s", "/s", "", {kSwitchSilent}, 0, true, kRunUninstall},
        {"hyphen capital S", "-S", "", {kSwitchSilent}, 0, true, kRunUninstall},
        {"s1 is the S switch", "/s1", "", {kSwitchSilent}, 0, true, kRunUninstall},
        {"sx is no S switch", "/sx", "", {kSwitchOther}, 1, false, kRunNotUnderstood},
        {"setup", "/setup", "", {kSwitchSetup}, 1, false, kRunSetup},
        {"setupXYZ counts as setup", "/setupXYZ", "", {kSwitchSetup}, 1, false, kRunSetup},
        {"SETUP in capitals", "-SETUP", "", {kSwitchSetup}, 1, false, kRunSetup},
        {"setup without separator is no switch", "setup", "", {}, 0, false, kRunUninstall},
        {"setup and S", "/setup /s", "", {kSwitchSetup, kSwitchSilent}, 1, true, kRunSetup},
        {"S before setup", "-s -setup", "", {kSwitchSilent, kSwitchSetup}, 1, true, kRunSetup},
        {"wait", "/wait", "", {kSwitchWait}, 1, false, kRunNone},
        {"waiting counts as wait", "-waiting", "", {kSwitchWait}, 1, false, kRunNone},
        {"warning", "/warning", "", {kSwitchWarning}, 1, false, kRunNone},
        {"warn is too short for warning", "/warn", "", {kSwitchOther}, 1, false, kRunNotUnderstood},
        {"wait then warning", "/wait /warning", "", {kSwitchWait, kSwitchWarning}, 2, false, kRunNone},
        {"trailing hyphen", "/s -", "", {kSwitchSilent, kSwitchOther}, 1, true, kRunNotUnderstood},
        {"trailing slash", "/", "", {kSwitchOther}, 1, false, kRunNotUnderstood},
        {"hyphen inside a word", "\"C:\\my-files\\x\"", "", {kSwitchOther}, 1, false, kRunNotUnderstood},
        {"hyphen inside a switch word", "/setup-s", "", {kSwitchSetup, kSwitchSilent}, 1, true, kRunSetup},
        {"S then hyphen", "/s-x", "", {kSwitchSilent, kSwitchOther}, 1, true, kRunNotUnderstood},
        {"clean has no action of its own", "/clean", "", {kSwitchOther}, 1, false, kRunNotUnderstood},
        {"setup is not S", "/setup", "", {kSwitchSetup}, 1, false, kRunSetup},
        {"two separators", "--s", "", {kSwitchOther, kSwitchSilent}, 1, true, kRunNotUnderstood},
        {"sfxcmd hyphen s blank", "", "-s ", {}, 0, true, kRunUninstall},
        {"sfxcmd silent is no S", "", "-silent", {}, 0, false, kRunUninstall},
        {"sfxcmd S at the end", "", "x /S", {}, 0, true, kRunUninstall},
        {"sfxcmd s digit", "", "-s2", {}, 0, true, kRunUninstall},
        {"sfxcmd only a hyphen", "", "-", {}, 0, false, kRunUninstall},
        {"sfxcmd second word", "", "-sx /s", {}, 0, true, kRunUninstall},
        {"sfxcmd with setup", "/setup", "-s", {kSwitchSetup}, 1, true, kRunSetup},
        {"sfxcmd setup word is not read", "", "-setup", {}, 0, false, kRunUninstall},
        {"log alone uninstalls", "/log", "", {kSwitchLog}, 0, false, kRunUninstall},
        {"silent with a log", "/S /LOG", "", {kSwitchSilent, kSwitchLog}, 0, true, kRunUninstall},
        {"setup with a log", "/setup /log", "", {kSwitchSetup, kSwitchLog}, 1, false, kRunSetup},
        {"quoted log file with hyphen and slash", "/s /log=\"C:\\Deploy-Logs\\a/b -s.log\" /wait", "",
         {kSwitchSilent, kSwitchLog, kSwitchWait}, 1, true, kRunNone},
        {"quoted log file ends the line unclosed", "/log=\"C:\\a-b", "", {kSwitchLog}, 0, false, kRunUninstall},
        {"unquoted log file up to the blank", "/log=C:\\x-y.log -s", "", {kSwitchLog, kSwitchSilent}, 0, true,
         kRunUninstall},
        {"quotes around the whole switch are no value", "\"/log=C:\\a-b\"", "", {kSwitchLog}, 0, false,
         kRunUninstall},
        {"lo is no log", "/lo", "", {kSwitchOther}, 1, false, kRunNotUnderstood},
        // What deployment tools add by habit: norestart is known and changes
        // nothing; the others are not understood.
        {"norestart is known", "/S /norestart", "", {kSwitchSilent, kSwitchNoRestart}, 0, true, kRunUninstall},
        {"NORESTART in capitals", "-NoRestart", "", {kSwitchNoRestart}, 0, false, kRunUninstall},
        {"norestart with setup", "/setup /s /norestart", "", {kSwitchSetup, kSwitchSilent, kSwitchNoRestart}, 1,
         true, kRunSetup},
        {"quiet", "/quiet", "", {kSwitchOther}, 1, false, kRunNotUnderstood},
        {"SILENT is no S", "/SILENT", "", {kSwitchOther}, 1, false, kRunNotUnderstood},
        {"an installer's log switch", "/S /l*v x.log", "", {kSwitchSilent, kSwitchOther}, 1, true,
         kRunNotUnderstood},
        {"unquoted log file with a blank and a hyphen", "/S /log=C:\\my logs\\a-b.log", "",
         {kSwitchSilent, kSwitchLog, kSwitchOther}, 1, true, kRunNotUnderstood},
        {"an unknown word beside wait", "/wait /x", "", {kSwitchWait, kSwitchOther}, 2, false, kRunNotUnderstood},
        {"unknown word with setup: setup runs", "/setup /clean", "", {kSwitchSetup, kSwitchOther}, 2, false,
         kRunSetup},
    };
    // The reference stays valid until the program's static objects are destroyed, so callers may
    // keep it or pointers into the rows.
    return cases;
}

// Every switch of line in its order, as the reading finds them.
inline std::vector<SwitchAction> SwitchesOf(const char* line)
{
    std::vector<SwitchAction> seen;
    // Left unset because it is read only after NextSwitch has returned non-NULL.
    SwitchAction action;
    // The returned pointer is where the next search starts, so it must be passed back unchanged;
    // NULL ends the loop without adding an entry. A line without switches, such as "setup", gives
    // an empty vector.
    for (const char* p = line; (p = NextSwitch(p, &action)) != NULL;) seen.push_back(action);
    return seen;
}

// The actions main performs: the waits and warnings, in their order.
inline std::vector<SwitchAction> PerformedOf(const RunFlags& flags)
{
    // ActionCount bounds the copy, so entries of Actions beyond it are not read, and 0 gives an
    // empty vector. The result is a copy and may outlive flags.
    return std::vector<SwitchAction>(flags.Actions, flags.Actions + flags.ActionCount);
}
