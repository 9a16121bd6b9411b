// The setup choices: the record, the archive types, the context-menu items
// and their persistence under the product key. The setup dialogs show them;
// the integration steps and the uninstall act on them.
#pragma once
#include <windows.h>

enum {
    kArchiveTypeCount = 14,
    // Rows of ArchiveTypeTable, and so flags, of the two types with a class
    // of their own: the product's archives and ZIP archives.
    kTypeNative = 0,
    kTypeZip = 1,
    // The other choices; the setup dialog's check boxes IDC_DESKTOP_LINK to
    // IDC_MENU_ICONS follow this order (optionboxes.cpp checks it).
    kFlagDesktopLink = 20,
    kFlagStartMenuLink = 21,
    kFlagProgramGroup = 22,
    kFlagShellIntegration = 23,
    kFlagCascadedMenus = 24,
    kFlagMenuIcons = 25,
    kLinkAndShellCount = 6,  // flags 20 to 25
    kSetupFlagCount = 26,
};

struct SetupOptions {
    // Each 0 or 1: 0 to 13 the archive types in ArchiveTypeTable's order,
    // 14 to 19 unused, 20 to 25 the kFlag choices.
    unsigned char Flag[kSetupFlagCount];
};

struct ArchiveType {
    const char* Extensions;     // ".gz.tgz": all extensions, each with its dot
    const char* MainExtension;  // names the type's settings key
    int CheckBoxId;
};
extern const ArchiveType ArchiveTypeTable[kArchiveTypeCount];

void LoadSetupOptions(SetupOptions* options);
void SaveSetupOptions(const SetupOptions* options);

// The items the shell extension shows in the context menu, each shown or
// not (stored as 1 or 0 under Setup\MenuItems, read as shown unless 0).
enum ContextItem {
    kItemExtractFiles,
    kItemExtractHere,
    kItemExtractTo,
    kItemExtractEach,
    kItemOpenSfx,
    kItemAddTo,
    kItemAddArchive,
    kItemEmailArchive,
    kItemEmailOptions,
    kItemTest,
    kItemConvert,
    kContextItemCount
};
struct ContextItems {
    bool Shown[kContextItemCount];
};
// The stored choices, or each item's default where none is stored.
void LoadContextItems(ContextItems* items);
void SaveContextItems(const ContextItems* items);
// One of the archive classes, kNativeClass or kZipClass, in any case.
bool IsProductArchiveClass(const char* name);
// True when the extension's class is one of the product's own.
bool IsAssociatedWithProduct(const char* extension);
// The same through the extension's key, open for reading (NULL: none).
bool KeyNamesProductClass(HKEY extensionKey);
