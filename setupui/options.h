// The setup choices: the record, the archive types, their persistence under
// the product key and their transfer to and from the setup dialog.
#pragma once
#include <windows.h>

enum {
    kArchiveTypeCount = 14,
    kFlagDesktopLink = 20,
    kFlagStartMenuLink = 21,
    kFlagProgramGroup = 22,
    kFlagShellIntegration = 23,
    kFlagCascadedMenus = 24,
    kFlagMenuIcons = 25,
    kSetupFlagCount = 26,
};

struct SetupOptions {
    unsigned char Flag[kSetupFlagCount];  // each 0 or 1; 14 to 19 unused
};

struct ArchiveType {
    const char* Name;
    const char* Extensions;     // ".gz.tgz": all extensions, each with its dot
    const char* MainExtension;  // names the type's settings key
    int CheckBoxId;
};
extern const ArchiveType ArchiveTypeTable[kArchiveTypeCount];

void LoadSetupOptions(SetupOptions* options);
void SaveSetupOptions(const SetupOptions* options);
bool IsAssociatedWithProduct(const char* extension);
void ReadOptionsFromDialog(HWND dialog, SetupOptions* options);
void ShowOptionsInDialog(HWND dialog, const SetupOptions* options);
void SelectAllArchiveTypes(HWND dialog);
void EnableDialogItem(HWND dialog, int id, bool enable);
