// Turns the confirmed setup choices into system state, and enters the
// product in the list of installed programs.
#include "integration/integration.h"
#include "lang/messages.h"
#include "registry/registry.h"
#include "res/names.h"
#include "res/resource.h"
#include "util/helpers.h"
#include "util/text.h"

bool ApplySetupOptions(const SetupOptions* options, char* openAfterSetup)
{
    // The application path doubles as the test for machine-wide write access:
    // without it nothing at all is applied.
    if (!RegisterAppPath())
        return false;
    RegisterShellExtension(options);
    ApplyAssociations(options);
    RegisterFileClasses();  // its change notification covers the associations too
    ApplyShortcuts(options, openAfterSetup);
    return true;
}

bool RegisterAppPath()
{
    char path[1024];
    // Without a usable program path there is nothing sound to register, and
    // the steps after this one would name files that cannot be found.
    if (!BuildSiblingPath(kProgramFile, path, sizeof path))
        return false;
    if (SetRegString(HKEY_LOCAL_MACHINE, kAppPathKey, "", path) == ERROR_ACCESS_DENIED)
        return false;
    if (GetProgramFolder(path, sizeof path))
        (void)SetRegString(HKEY_LOCAL_MACHINE, kAppPathKey, "Path", path);
    return true;
}

void RegisterUninstallEntry()
{
    char path[1024];
    if (GetProgramPath(path, sizeof path))
        RegisterUninstallEntryFor(path);
}

void RegisterUninstallEntryFor(const char* program)
{
    // Quoted: unquoted, a path with blanks runs C:\Program.exe first, and
    // the program would get the rest of its own path as its switches.
    char command[1024 + 2];
    char icon[1024];
    // An entry without its command could not uninstall: whole or not at all.
    if (!FormatText(command, sizeof command, "\"%s\"", program) ||
        !BuildSiblingOf(program, kProgramFile, icon, sizeof icon))
        return;
    (void)SetRegString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName", LoadMessage(IDS_DISPLAY_NAME));
    (void)SetRegString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString", command);
    (void)SetRegString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayIcon", icon);
    (void)SetRegDword(HKEY_LOCAL_MACHINE, kUninstallKey, "NoModify", 1);
    (void)SetRegDword(HKEY_LOCAL_MACHINE, kUninstallKey, "NoRepair", 1);
}
