// The uninstall run: integration withdrawn, listed files removed, self-removal.
#pragma once

// Asks (unless silent), withdraws the integration, removes what Uninstall.lst
// names and starts the self-removal script. False when it ended early (no
// folder in the program path, the answer No, no list): then nothing changed.
bool RunUninstall(bool silent);
// Gives the archive extensions back, unregisters the shell extension, removes
// the links and deletes the product's registry keys, the product key last.
void RemoveIntegration();
