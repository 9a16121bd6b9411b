// The records of the owners an extension had before the product took it
// over, and the giving back from them. Records live machine-wide, where only
// administrators write and every administrator's uninstall finds them; the
// per-user records of earlier versions are read only when no such record
// exists, and nothing that runs code is restored from them.
#include <string.h>

#include "integration/integration.h"
#include "registry/registry.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {

const char kRecordRoot[] = "Software\\Quonzel\\Associations";
// The values of an extension key that taking it over changes.
const char* const kOwnerValues[] = {"", "Content Type"};
// Files Windows runs as programs or scripts when they are opened.
const char* const kProgramExtensions[] = {".exe", ".com", ".bat", ".cmd", ".pif", ".scr", ".lnk", ".cpl",
                                          ".msi", ".msc", ".hta", ".js",  ".jse", ".vbs", ".vbe", ".wsf",
                                          ".wsh", ".reg", ".inf", ".ps1", ".url"};

enum { kKeySize = 256, kClassSize = 512, kFileNameSize = 1024 };

struct RecordKeys {
    char Record[kKeySize];    // HKLM: Exist
    char Previous[kKeySize];  // HKLM: the owner's values, as they were
    char ShellNew[kKeySize];  // HKLM: the owner's ShellNew tree, as it was
};

bool FormatRecordKeys(const char* ext, RecordKeys* keys)
{
    return FormatText(keys->Record, sizeof keys->Record, "%s\\%s", kRecordRoot, ext) &&
           FormatText(keys->Previous, sizeof keys->Previous, "%s\\%s\\Previous", kRecordRoot, ext) &&
           FormatText(keys->ShellNew, sizeof keys->ShellNew, "%s\\%s\\Previous\\ShellNew", kRecordRoot, ext);
}

// The recovery-volume class too: every class the uninstall deletes.
bool IsProductClassName(const char* name)
{
    return IsProductClass(name) || CompareNamesNoCase(name, kRecoveryClass) == 0;
}

// "exefile" for ".exe": the names Windows gives the classes of its program files.
bool IsProgramClassName(const char* name)
{
    for (const char* ext : kProgramExtensions) {
        char owner[kClassSize];
        char conventional[32];
        (void)GetRegString(HKEY_CLASSES_ROOT, ext, "", owner, "", sizeof owner);
        (void)FormatText(conventional, sizeof conventional, "%sfile", ext + 1);
        if ((owner[0] && CompareNamesNoCase(name, owner) == 0) || CompareNamesNoCase(name, conventional) == 0)
            return true;
    }
    return false;
}

// A class whose files run as programs: one of the program classes, or one
// that opens a file by running the file itself ("%1").
bool RunsCode(const char* name)
{
    if (IsProgramClassName(name)) return true;
    char key[kKeySize];
    char command[kFileNameSize];
    if (!FormatText(key, sizeof key, "%s\\shell\\open\\command", name)) return true;  // unknowable
    (void)GetRegString(HKEY_CLASSES_ROOT, key, "", command, "", sizeof command);
    const char* c = command;
    while (*c == ' ' || *c == '"') ++c;
    return strncmp(c, "%1", 2) == 0;
}

// The values the product wrote into the key, then the key itself when that
// leaves it empty: what another program added meanwhile stays.
void RemoveProductValues(const char* ext, const char* shellNewKey)
{
    RemoveNewMenuEntry(shellNewKey);
    DeleteRegKeyIfEmpty(HKEY_CLASSES_ROOT, shellNewKey);
    DeleteRegValue(HKEY_CLASSES_ROOT, ext, "");
    DeleteRegKeyIfEmpty(HKEY_CLASSES_ROOT, ext);
}

void RestoreFromRecord(const char* ext, const char* shellNewKey, const RecordKeys& keys)
{
    DWORD existed = 1;
    (void)GetRegDword(HKEY_LOCAL_MACHINE, keys.Record, "Exist", &existed, 1);
    if (!existed) {
        RemoveProductValues(ext, shellNewKey);
        return;
    }
    char previousClass[kClassSize];
    (void)GetRegString(HKEY_LOCAL_MACHINE, keys.Previous, "", previousClass, "", sizeof previousClass);
    for (const char* value : kOwnerValues) {
        bool productClass = value[0] == 0 && IsProductClassName(previousClass);
        if (productClass || !CopyRegValue(HKEY_LOCAL_MACHINE, keys.Previous, value, HKEY_CLASSES_ROOT, ext))
            DeleteRegValue(HKEY_CLASSES_ROOT, ext, value);
    }
    RemoveNewMenuEntry(shellNewKey);
    // The owner's entry written back over what is left: its values come back
    // byte for byte, also one that looked like the product's template.
    if (RegKeyExists(HKEY_LOCAL_MACHINE, keys.ShellNew))
        (void)CopyRegTree(HKEY_LOCAL_MACHINE, keys.ShellNew, HKEY_CLASSES_ROOT, shellNewKey);
    else
        DeleteRegKeyIfEmpty(HKEY_CLASSES_ROOT, shellNewKey);
}

// Per-user records of earlier versions: Exist, Type, Content and the
// ShellNew text (a template's file name, or "*" for NullFile).
void RestoreFromEarlierRecord(const char* ext, const char* shellNewKey, const EarlierRecord& earlier)
{
    bool existed = GetProductDword(earlier.Key, "Exist", 1) != 0;
    char previousClass[kClassSize];
    char previousContent[kClassSize];
    (void)GetProductString(earlier.Key, "Type", previousClass, "", sizeof previousClass);
    (void)GetProductString(earlier.Key, "Content", previousContent, "", sizeof previousContent);
    // Anyone who runs as this user can write these: an archive must never
    // come back as something that runs.
    if (previousClass[0] && (IsProductClassName(previousClass) || RunsCode(previousClass))) previousClass[0] = 0;
    if (!existed || (earlier.Volume && !previousClass[0])) {
        RemoveProductValues(ext, shellNewKey);
        return;
    }
    if (previousClass[0])
        (void)SetRegString(HKEY_CLASSES_ROOT, ext, "", previousClass);
    else
        DeleteRegValue(HKEY_CLASSES_ROOT, ext, "");
    if (previousContent[0])
        (void)SetRegString(HKEY_CLASSES_ROOT, ext, "Content Type", previousContent);
    else
        DeleteRegValue(HKEY_CLASSES_ROOT, ext, "Content Type");
    if (earlier.Volume) return;

    char shellNew[kFileNameSize];
    (void)GetProductString(earlier.Key, "ShellNew", shellNew, "", sizeof shellNew);
    // Without shell integration setup wrote no entry: template bytes there
    // are the owner's own.
    if (GetProductDword("Setup", "ShellExt", 1) != 0)
        RemoveNewMenuEntry(shellNewKey);
    if (shellNew[0] == '*')
        (void)SetRegString(HKEY_CLASSES_ROOT, shellNewKey, "NullFile", "");
    else if (shellNew[0])
        (void)SetRegString(HKEY_CLASSES_ROOT, shellNewKey, "FileName", shellNew);
    else
        DeleteRegKeyIfEmpty(HKEY_CLASSES_ROOT, shellNewKey);
}

}  // namespace

bool RecordPreviousOwner(const char* ext)
{
    RecordKeys keys;
    char shellNewKey[kKeySize];
    if (!FormatRecordKeys(ext, &keys) || !FormatText(shellNewKey, sizeof shellNewKey, "%s\\ShellNew", ext))
        return false;
    // A record from an earlier takeover describes an owner that is gone.
    DeleteRegTree(HKEY_LOCAL_MACHINE, keys.Record);
    bool existed = RegKeyExists(HKEY_CLASSES_ROOT, ext);
    if (SetRegDword(HKEY_LOCAL_MACHINE, keys.Record, "Exist", existed ? 1 : 0) != ERROR_SUCCESS) return false;
    LONG error;
    CloseKey(CreateKeyForWrite(HKEY_LOCAL_MACHINE, keys.Previous, &error));
    bool whole = error == ERROR_SUCCESS;
    for (const char* value : kOwnerValues) {
        if (RegValueExists(HKEY_CLASSES_ROOT, ext, value) &&
            !CopyRegValue(HKEY_CLASSES_ROOT, ext, value, HKEY_LOCAL_MACHINE, keys.Previous))
            whole = false;
    }
    if (RegKeyExists(HKEY_CLASSES_ROOT, shellNewKey) &&
        !CopyRegTree(HKEY_CLASSES_ROOT, shellNewKey, HKEY_LOCAL_MACHINE, keys.ShellNew))
        whole = false;
    return whole;
}

void RestorePreviousOwner(const char* ext, const EarlierRecord& earlier)
{
    RecordKeys keys;
    char shellNewKey[kKeySize];
    if (!FormatRecordKeys(ext, &keys) || !FormatText(shellNewKey, sizeof shellNewKey, "%s\\ShellNew", ext))
        return;
    if (RegKeyExists(HKEY_LOCAL_MACHINE, keys.Record))
        RestoreFromRecord(ext, shellNewKey, keys);
    else if (earlier.Key)
        RestoreFromEarlierRecord(ext, shellNewKey, earlier);
    else
        RemoveProductValues(ext, shellNewKey);
}

void DeletePreviousOwnerRecords()
{
    DeleteRegTree(HKEY_LOCAL_MACHINE, kRecordRoot);
    DeleteRegKeyIfEmpty(HKEY_LOCAL_MACHINE, "Software\\Quonzel");
}
