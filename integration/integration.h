// Setup's integration in both directions: the setup choices (options.h)
// turned into system state, and that state withdrawn again by the uninstall.
#pragma once
#include <windows.h>
#include "integration/options.h"

// The setup as its dialog's OK makes it: the choices saved and applied, then
// the installed-programs entry written (also after a partly failed
// integration: it is what uninstalls it). openAfterSetup: 1024 bytes, set to
// the program group folder to open, or empty.
void ApplySetup(const SetupOptions* options, char* openAfterSetup);
// The silent setup, the one made without dialogs: the stored (or default)
// choices applied as by ApplySetup; nothing is shown.
void ApplyStoredSetup(char* openAfterSetup);

// The uninstall's withdrawal, in two stages, in this order. First the archive
// types given back to their previous owners, each owner's record with its
// give-back.
void GiveBackArchiveTypes();
// Then the rest: the shell extension unregistered, the links and templates
// removed, the product's registry keys deleted (the product key last), the
// owners' records that are no longer needed. The installed-programs entry is
// left: it goes when nothing else is (RemoveUninstallEntry).
void WithdrawIntegration();
// Last of the registration, so that a tool can start a run cut short again.
void RemoveUninstallEntry();
// The installed-programs entry names another program file than program.
bool UninstallEntryNamesAnother(const char* program);
// A file name of the New menu's templates beside the program (the name alone, without a folder).
bool IsNewMenuTemplateName(const char* name);

// COM for the shell links of a run without windows: the multithreaded
// apartment makes no window of its own (a single-threaded one makes a
// hidden window, and with the first window the process loads the display
// driver and the visual styles). The first 9x systems lack CoInitializeEx:
// CoInitialize there.
HRESULT InitializeComWithoutWindow();
