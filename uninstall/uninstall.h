// The uninstall run: integration withdrawn, listed files removed, self-removal.
#pragma once

enum UninstallEnd {
    kUninstallNotRun,      // ended early (no folder in the program path, the
                           // folder unusable, the answer No, no list): nothing changed
    kUninstallDone,        // the self-removal script takes the program and its folder
    kUninstallProgramLeft, // all else is gone; no script could be started for the program file
};
// Asks (unless silent), withdraws the integration, removes what Uninstall.lst
// names and starts the self-removal script.
UninstallEnd RunUninstall(bool silent);
// Gives the archive extensions back, unregisters the shell extension, removes
// the links and deletes the product's registry keys, the product key last.
void RemoveIntegration();
