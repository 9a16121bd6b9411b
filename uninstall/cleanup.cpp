#include "uninstall/uninstall.h"

#include <windows.h>
#include <shlobj.h>
#include <string.h>
#include "integration/integration.h"
#include "integration/options.h"
#include "registry/registry.h"
#include "res/names.h"
#include "res/resource.h"

namespace {

struct ProductKey {
    HKEY Root;
    const char* Name;
    bool Tree;  // with all subkeys; otherwise the key alone
};

// The product key goes last: earlier versions kept the previous owners there.
const ProductKey kProductKeys[] = {
    {HKEY_CLASSES_ROOT, kNativeClass, true},
    {HKEY_CLASSES_ROOT, kZipClass, true},
    {HKEY_CLASSES_ROOT, kRecoveryClass, true},
    {HKEY_LOCAL_MACHINE, kUninstallKey, false},
    {HKEY_LOCAL_MACHINE, kAppPathKey, false},
    {HKEY_CURRENT_USER, "", true},
};

}  // namespace

void RemoveIntegration(const UninstallView& view)
{
    // Every option off: the setup steps themselves withdraw what they made.
    SetupOptions options;
    memset(&options, 0, sizeof options);
    ApplyAssociations(&options);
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
