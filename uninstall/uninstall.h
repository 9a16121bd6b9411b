// The uninstall run: integration withdrawn, listed files removed, self-removal.
#pragma once

enum UninstallEnd {
    kUninstallRefused,     // ended early (no folder in the program path, the
                           // folder unusable, no list): nothing changed
    kUninstallDeclined,    // the answer No: nothing changed
    kUninstallBusy,        // another run uninstalls this installation: nothing touched
    kUninstallDone,        // the self-removal script takes the program and its folder
    kUninstallRestart,     // done, but files or folders wait for the next restart
    kUninstallFailed,      // a listed file could neither be removed nor scheduled
    kUninstallProgramLeft, // all else is gone; no script could be started for the program file
};
// What the removal of the listed files left, for the exit code and the log.
struct RemovalCounts {
    unsigned Removed;    // listed entries removed
    unsigned Left;       // listed entries that stay: folders not empty, files another name holds
    unsigned AtRestart;  // files in use, scheduled for deletion at the next restart
    unsigned Failed;     // files in use the restart list did not take (all, when none could be looked at)
    unsigned Refused;    // lines leading out of the folder, through a link or to another name
    unsigned Unread;     // lines not to be read as a name (too long, a zero byte, not UTF-8)
    bool RestartNeeded;  // a file in use kept its name until the restart
};
// Asks (unless silent), withdraws the integration, removes what Uninstall.lst
// names and starts the self-removal script. counts, when given, receives
// what the removal left (all zero when it did not run).
UninstallEnd RunUninstall(bool silent, RemovalCounts* counts = 0);
// Gives the archive extensions back, unregisters the shell extension, removes
// the links and deletes the product's registry keys, the product key last.
void RemoveIntegration();
