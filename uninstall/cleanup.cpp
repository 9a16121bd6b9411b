#include "uninstall/uninstall.h"

#include <windows.h>
#include <shlobj.h>
#include <string.h>
#include "integration/integration.h"
#include "integration/options.h"
#include "registry/registry.h"
#include "res/names.h"
#include "res/resource.h"
#include "util/path.h"

namespace {

struct ProductKey {
    HKEY Root;
    const char* Name;
    bool Tree;  // with all subkeys; otherwise the key alone
};

// The product key goes last: earlier versions kept the previous owners there.
// The installed-programs entry is not among them: it goes when nothing else
// is left (RemoveUninstallEntry).
const ProductKey kProductKeys[] = {
    {HKEY_CLASSES_ROOT, kNativeClass, true},
    {HKEY_CLASSES_ROOT, kZipClass, true},
    {HKEY_CLASSES_ROOT, kRecoveryClass, true},
    {HKEY_LOCAL_MACHINE, kAppPathKey, false},
    {HKEY_CURRENT_USER, "", true},
};

}  // namespace

void RemoveIntegration(const UninstallView& view)
{
    // Every option off: the setup steps themselves withdraw what they made.
    SetupOptions options;
    memset(&options, 0, sizeof options);
    ApplyAssociations(&options, true);
    GiveBackRecoveryExtension();
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, NULL, NULL);
    view.ShowStage(IDS_STAGE_INTEGRATION);
    RegisterShellExtension(&options);
    ApplyShortcuts(&options, NULL);
    RemoveRecordedLinks();
    RemoveNewMenuTemplates();
    for (const ProductKey& key : kProductKeys) {
        if (key.Tree)
            DeleteRegTree(key.Root, key.Name);
        else
            DeleteRegKey(key.Root, key.Name);
    }
    DeletePreviousOwnerRecords();
}

void RemoveUninstallEntry()
{
    DeleteRegKey(HKEY_LOCAL_MACHINE, kUninstallKey);
}

bool UninstallEntryNamesAnother(const char* program)
{
    char command[1024 + 2];
    if (!GetRegString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString", command, "", sizeof command))
        return false;
    // Written quoted; earlier versions wrote the path alone.
    char* path = command;
    size_t length = strlen(path);
    if (length >= 2 && path[0] == '"' && path[length - 1] == '"') {
        path[length - 1] = 0;
        ++path;
    }
    return CompareNamesNoCase(path, program) != 0;
}
