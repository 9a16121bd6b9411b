// Values and key trees copied byte for byte (name, type, raw data), so that
// what another program wrote can be kept aside and written back unchanged.
#include "registry/registry.h"

#include "util/text.h"

namespace {

const size_t kKeyNameSize = 256;
const DWORD kValueNameSize = 256;
const DWORD kSubkeyNameSize = 200;
// No value a program keeps beside an extension is this large; a larger one
// is not copied (the copy then reports false).
const DWORD kValueDataSize = 64 * 1024;

BYTE valueData[kValueDataSize];

bool WriteRaw(HKEY toRoot, const char* toKey, const char* value, DWORD type, const BYTE* data, DWORD size)
{
    LONG error;
    HKEY k = CreateKeyForWrite(toRoot, toKey, &error);
    if (!k) return false;
    LONG result = RegSetValueExA(k, value, 0, type, data, size);
    (void)CloseKey(k);
    return result == ERROR_SUCCESS;
}

bool CopyValues(HKEY from, HKEY toRoot, const char* toKey)
{
    bool whole = true;
    for (DWORD index = 0;; ++index) {
        char name[kValueNameSize];
        DWORD nameLength = kValueNameSize;
        DWORD type = 0;
        DWORD size = kValueDataSize;
        LONG result = RegEnumValueA(from, index, name, &nameLength, NULL, &type, valueData, &size);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS || !WriteRaw(toRoot, toKey, name, type, valueData, size)) whole = false;
    }
    return whole;
}

}  // namespace

bool GetRegBytes(HKEY root, const char* key, const char* value, void* dst, DWORD size, DWORD* type,
                 DWORD* count)
{
    HKEY k = OpenKeyForRead(root, key);
    if (!k) return false;
    *count = size;
    LONG result = RegQueryValueExA(k, value, NULL, type, (BYTE*)dst, count);
    (void)CloseKey(k);
    return result == ERROR_SUCCESS;
}

bool RegValueExists(HKEY root, const char* key, const char* value)
{
    HKEY k = OpenKeyForRead(root, key);
    if (!k) return false;
    LONG result = RegQueryValueExA(k, value, NULL, NULL, NULL, NULL);
    (void)CloseKey(k);
    return result == ERROR_SUCCESS;
}

bool CopyRegValue(HKEY fromRoot, const char* fromKey, const char* value, HKEY toRoot, const char* toKey)
{
    DWORD type = 0;
    DWORD size = 0;
    if (!GetRegBytes(fromRoot, fromKey, value, valueData, kValueDataSize, &type, &size)) return false;
    return WriteRaw(toRoot, toKey, value, type, valueData, size);
}

bool CopyRegTree(HKEY fromRoot, const char* from, HKEY toRoot, const char* to)
{
    HKEY source = OpenKeyForRead(fromRoot, from);
    if (!source) return false;
    LONG error;
    HKEY target = CreateKeyForWrite(toRoot, to, &error);  // an empty key is copied too
    bool whole = target != NULL && CopyValues(source, toRoot, to);
    (void)CloseKey(target);
    for (DWORD index = 0;; ++index) {
        char subkey[kSubkeyNameSize];
        DWORD length = kSubkeyNameSize;
        FILETIME written;
        LONG result = RegEnumKeyExA(source, index, subkey, &length, NULL, NULL, NULL, &written);
        if (result == ERROR_NO_MORE_ITEMS) break;
        char fromPath[kKeyNameSize];
        char toPath[kKeyNameSize];
        if (result != ERROR_SUCCESS || !FormatText(fromPath, sizeof fromPath, "%s\\%s", from, subkey) ||
            !FormatText(toPath, sizeof toPath, "%s\\%s", to, subkey) ||
            !CopyRegTree(fromRoot, fromPath, toRoot, toPath))
            whole = false;
    }
    (void)CloseKey(source);
    return whole;
}

bool RegKeyHoldsNothing(HKEY root, const char* name)
{
    HKEY k = OpenKeyForRead(root, name);
    if (!k) return true;
    DWORD subkeys = 0;
    DWORD values = 0;
    LONG result = RegQueryInfoKeyA(k, NULL, NULL, NULL, &subkeys, NULL, NULL, &values, NULL, NULL, NULL, NULL);
    (void)CloseKey(k);
    return result == ERROR_SUCCESS && subkeys == 0 && values == 0;
}

void DeleteRegKeyIfEmpty(HKEY root, const char* name)
{
    // The 9x registry would take the subkeys along; so the test comes first.
    if (RegKeyExists(root, name) && RegKeyHoldsNothing(root, name)) DeleteRegKey(root, name);
}
