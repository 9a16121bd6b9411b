// Turning the setup choices into system state, and withdrawing it again.
#pragma once
#include <windows.h>
#include "integration/options.h"

// Driver and installed-programs entry. openAfterSetup: 1024-byte buffer.
bool ApplySetupOptions(const SetupOptions* options, char* openAfterSetup);
bool RegisterAppPath();
void RegisterUninstallEntry();

// Archive associations with their backup records, and New-menu templates.
void ApplyAssociations(const SetupOptions* options);
void AssociateExtension(const char* ext, bool associate, bool shell, bool native, bool zip);
// True where the New menu takes the template bytes (Data) rather than a file
// (Windows 98 and NT 4.0 and older).
bool NewMenuTakesTemplateData();

// The product's file classes; ends with the shell's association notification.
void RegisterFileClasses();

// Shell extension modules.
void RegisterShellExtension(const SetupOptions* options);
void RegisterShellModule(bool registering, const char* moduleName, const char* classId,
                         const char* handlerName, bool view64);
bool IsWow64();

// Links and program groups. groupPath: 1024-byte buffer, or NULL.
void ApplyShortcuts(const SetupOptions* options, char* groupPath);
bool CreateShellLink(const char* target, const char* linkFile, const char* description);
void GetSpecialFolderPath(int csidl, char* dst);  // dst: 1024 bytes
// path: writable, with room for one byte after its terminator.
bool DeleteFolderTree(char* path);
