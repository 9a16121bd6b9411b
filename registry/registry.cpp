#include "registry/registry.h"

#include <string.h>

#include "res/names.h"
#include "util/log.h"
#include "util/stophook.h"
#include "util/sysload.h"
#include "util/text.h"

namespace {

// Every mapped key name lives in a buffer of this size; the mapping keeps
// 20 bytes in reserve, so names of up to 236 characters are accepted.
const size_t kKeyNameSize = 256;
const size_t kMappingReserve = 20;

bool Wow64Writes = false;

}  // namespace

bool MapKeyName(HKEY root, const char* name, char* dst, size_t size)
{
    if (!name || size < kMappingReserve || strlen(name) > size - kMappingReserve) return false;
    if (root != HKEY_CURRENT_USER) return CopyText(dst, size, name);
    if (name[0] == '\\') return CopyText(dst, size, name + 1);
    return FormatText(dst, size, "%s%s%s", kProductKey, name[0] ? "\\" : "", name);
}

HKEY CreateKeyForWrite(HKEY root, const char* name, LONG* error)
{
    char mapped[kKeyNameSize];
    if (!MapKeyName(root, name, mapped, sizeof mapped)) {
        *error = ERROR_INVALID_NAME;
        return NULL;
    }
    REGSAM access = KEY_WRITE;
    if (Wow64Writes) access |= KEY_WOW64_64KEY;
    HKEY key = NULL;
    DWORD disposition;
    ReachChange("key created", mapped, NULL);
    LONG result = RegCreateKeyExA(root, mapped, 0, NULL, REG_OPTION_NON_VOLATILE, access, NULL,
                                  &key, &disposition);
    if (result == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY)
        LogRegistryKey("key created", root, mapped, Wow64Writes);
    *error = result;
    return result == ERROR_SUCCESS ? key : NULL;
}

HKEY OpenKeyForRead(HKEY root, const char* name)
{
    char mapped[kKeyNameSize];
    if (!MapKeyName(root, name, mapped, sizeof mapped)) return NULL;
    HKEY key = NULL;
    if (RegOpenKeyExA(root, mapped, 0, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, &key) != ERROR_SUCCESS)
        return NULL;
    return key;
}

HKEY OpenKeyForChange(HKEY root, const char* name, LONG* error)
{
    char mapped[kKeyNameSize];
    if (!MapKeyName(root, name, mapped, sizeof mapped)) {
        *error = ERROR_INVALID_NAME;
        return NULL;
    }
    HKEY key = NULL;
    *error = RegOpenKeyExA(root, mapped, 0, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_WRITE, &key);
    return *error == ERROR_SUCCESS ? key : NULL;
}

bool CloseKey(HKEY key)
{
    if (!key) return false;
    return RegCloseKey(key) == ERROR_SUCCESS;
}

LONG SetRegRaw(HKEY root, const char* key, const char* value, DWORD type, const void* data, DWORD size)
{
    LONG error;
    HKEY k = CreateKeyForWrite(root, key, &error);
    if (!k) return error;
    char mapped[kKeyNameSize];
    bool named = MapKeyName(root, key, mapped, sizeof mapped);
    ReachChange("value set", named ? mapped : key, value);
    LONG result = RegSetValueExA(k, value, 0, type, (const BYTE*)data, size);
    (void)CloseKey(k);
    if (result == ERROR_SUCCESS && IsLogging() && named)
        LogRegistryValue("value set", root, mapped, Wow64Writes, value, type, data, size);
    return result;
}

LONG SetRegString(HKEY root, const char* key, const char* value, const char* text)
{
    return SetRegRaw(root, key, value, REG_SZ, text, (DWORD)strlen(text) + 1);
}

LONG SetRegDword(HKEY root, const char* key, const char* value, DWORD data)
{
    return SetRegRaw(root, key, value, REG_DWORD, &data, sizeof data);
}

LONG SetRegBinary(HKEY root, const char* key, const char* value, const void* data, DWORD size)
{
    return SetRegRaw(root, key, value, REG_BINARY, data, size);
}

LONG SetProductString(const char* key, const char* value, const char* text)
{
    return SetRegString(HKEY_CURRENT_USER, key, value, text);
}

LONG SetProductDword(const char* key, const char* value, DWORD data)
{
    return SetRegDword(HKEY_CURRENT_USER, key, value, data);
}

bool ReadKeyBytes(HKEY key, const char* value, void* dst, DWORD size, DWORD* type, DWORD* count)
{
    *count = size;
    return key && RegQueryValueExA(key, value, NULL, type, (BYTE*)dst, count) == ERROR_SUCCESS;
}

bool GetRegBytes(HKEY root, const char* key, const char* value, void* dst, DWORD size, DWORD* type,
                 DWORD* count)
{
    HKEY k = OpenKeyForRead(root, key);
    if (!k) return false;
    bool read = ReadKeyBytes(k, value, dst, size, type, count);
    (void)CloseKey(k);
    return read;
}

// Reads a value of at most size bytes; a value that is missing, empty or
// does not fit counts as not read.
static bool QueryValue(HKEY key, const char* value, void* dst, DWORD size, DWORD* count)
{
    DWORD type;  // the callers read strings and numbers by their size alone
    return ReadKeyBytes(key, value, dst, size, &type, count) && *count != 0 && *count <= size;
}

bool ReadKeyString(HKEY key, const char* value, char* dst, const char* def, DWORD size)
{
    if (size == 0) return false;
    DWORD count = 0;
    if (QueryValue(key, value, dst, size, &count)) {
        // A value stored without its terminator is terminated here; one that
        // fills the whole buffer that way does not fit.
        if (dst[count - 1] == 0) return true;
        if (count < size) {
            dst[count] = 0;
            return true;
        }
    }
    (void)CopyText(dst, size, def);
    return false;
}

bool GetRegString(HKEY root, const char* key, const char* value, char* dst, const char* def, DWORD size)
{
    if (size == 0) return false;
    HKEY k = OpenKeyForRead(root, key);
    bool read = ReadKeyString(k, value, dst, def, size);
    (void)CloseKey(k);
    return read;
}

bool GetProductString(const char* key, const char* value, char* dst, const char* def, DWORD size)
{
    return GetRegString(HKEY_CURRENT_USER, key, value, dst, def, size);
}

bool ReadKeyDword(HKEY key, const char* value, DWORD* out, DWORD def)
{
    DWORD data = 0;
    DWORD count = 0;
    if (QueryValue(key, value, &data, sizeof data, &count)) {
        *out = data;
        return true;
    }
    *out = def;
    return false;
}

bool GetRegDword(HKEY root, const char* key, const char* value, DWORD* out, DWORD def)
{
    HKEY k = OpenKeyForRead(root, key);
    bool read = ReadKeyDword(k, value, out, def);
    (void)CloseKey(k);
    return read;
}

DWORD GetProductDword(const char* key, const char* value, DWORD def)
{
    DWORD data;
    (void)GetRegDword(HKEY_CURRENT_USER, key, value, &data, def);
    return data;
}

bool CountKeyContents(HKEY key, DWORD* subkeys, DWORD* values)
{
    return RegQueryInfoKeyA(key, NULL, NULL, NULL, subkeys, NULL, NULL, values, NULL, NULL, NULL, NULL) ==
           ERROR_SUCCESS;
}

bool KeyHoldsNothing(HKEY key)
{
    DWORD subkeys = 0;
    DWORD values = 0;
    return CountKeyContents(key, &subkeys, &values) && subkeys == 0 && values == 0;
}

bool RegKeyHoldsNothing(HKEY root, const char* name)
{
    HKEY k = OpenKeyForRead(root, name);
    if (!k) return true;
    bool nothing = KeyHoldsNothing(k);
    (void)CloseKey(k);
    return nothing;
}

bool KeyHasValue(HKEY key, const char* value)
{
    return key && RegQueryValueExA(key, value, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
}

bool RegValueExists(HKEY root, const char* key, const char* value)
{
    HKEY k = OpenKeyForRead(root, key);
    bool exists = KeyHasValue(k, value);
    (void)CloseKey(k);
    return exists;
}

// True when it went.
static bool DeleteKeyAlone(HKEY root, const char* name)
{
    char mapped[kKeyNameSize];
    // An empty mapped name would be the root itself.
    if (!MapKeyName(root, name, mapped, sizeof mapped) || !mapped[0]) return false;
    ReachChange("key deleted", mapped, NULL);
    if (RegDeleteKeyA(root, mapped) != ERROR_SUCCESS) return false;
    LogRegistryKey("key deleted", root, mapped, false);
    return true;
}

void DeleteRegKey(HKEY root, const char* name)
{
    (void)DeleteKeyAlone(root, name);
}

void DeleteRegKeyIfEmpty(HKEY root, const char* name)
{
    // The 9x registry would take the subkeys along; so the test comes first.
    // One handle answers both whether the key exists and what it holds.
    char mapped[kKeyNameSize];
    if (!MapKeyName(root, name, mapped, sizeof mapped)) return;
    HKEY k;
    if (RegOpenKeyExA(root, mapped, 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return;
    CloseAndDeleteKeyIfEmpty(k, root, name);
}

void CloseAndDeleteKeyIfEmpty(HKEY key, HKEY root, const char* name)
{
    bool empty = KeyHoldsNothing(key);
    (void)CloseKey(key);
    if (empty) DeleteRegKey(root, name);
}

void DeleteRegKey64(HKEY root, const char* name)
{
    char mapped[kKeyNameSize];
    if (!MapKeyName(root, name, mapped, sizeof mapped) || !mapped[0]) return;
    typedef LONG(WINAPI * DeleteKeyExFn)(HKEY, LPCSTR, REGSAM, DWORD);
    DeleteKeyExFn deleteKeyEx = (DeleteKeyExFn)(void*)SystemEntry("advapi32.dll", "RegDeleteKeyExA");
    if (!deleteKeyEx) return;
    ReachChange("key deleted (64-bit view)", mapped, NULL);
    if (deleteKeyEx(root, mapped, KEY_WOW64_64KEY, 0) == ERROR_SUCCESS)
        LogRegistryKey("key deleted", root, mapped, true);
}

void DeleteProductSubkey(const char* name)
{
    DeleteRegKey(HKEY_CURRENT_USER, name);
}

void DeleteValuesThrough(HKEY key, HKEY root, const char* name, const char* const* values, size_t count)
{
    char mapped[kKeyNameSize];
    bool named = MapKeyName(root, name, mapped, sizeof mapped);
    for (size_t i = 0; i < count; ++i) {
        ReachChange("value deleted", named ? mapped : name, values[i]);
        if (RegDeleteValueA(key, values[i]) == ERROR_SUCCESS && named)
            LogRegistryValue("value deleted", root, mapped, false, values[i], REG_NONE, NULL, 0);
    }
}

void DeleteRegValues(HKEY root, const char* key, const char* const* values, size_t count)
{
    char mapped[kKeyNameSize];
    if (count == 0 || !MapKeyName(root, key, mapped, sizeof mapped)) return;
    HKEY k;
    if (RegOpenKeyExA(root, mapped, 0, KEY_WRITE, &k) != ERROR_SUCCESS) return;
    DeleteValuesThrough(k, root, key, values, count);
    (void)CloseKey(k);
}

void DeleteRegValue(HKEY root, const char* key, const char* value)
{
    DeleteRegValues(root, key, &value, 1);
}

void DeleteRegValuesAndKeyIfEmpty(HKEY root, const char* key, const char* const* values, size_t count)
{
    LONG error;
    HKEY k = OpenKeyForChange(root, key, &error);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_NAME) return;
    if (!k) {
        // Rights for one of the two jobs only: each on its own.
        DeleteRegValues(root, key, values, count);
        DeleteRegKeyIfEmpty(root, key);
        return;
    }
    DeleteValuesAndKeyIfEmptyThrough(k, root, key, values, count);
}

// No subkey, and no value but the distinct ones named.
static bool KeyHoldsOnly(HKEY key, const char* const* values, size_t count)
{
    DWORD subkeys = 0;
    DWORD held = 0;
    if (!CountKeyContents(key, &subkeys, &held) || subkeys != 0) return false;
    DWORD named = 0;
    for (size_t i = 0; i < count; ++i)
        if (KeyHasValue(key, values[i])) ++named;
    return named == held;
}

void DeleteValuesAndKeyIfEmptyThrough(HKEY key, HKEY root, const char* name, const char* const* values,
                                      size_t count)
{
    // A key that holds these values alone goes in one step with them: a run
    // cut short between the values and the key would leave an empty key
    // that nobody owns and no later run knows as the product's.
    if (KeyHoldsOnly(key, values, count)) {
        (void)CloseKey(key);
        if (DeleteKeyAlone(root, name)) return;
        // Refused as a whole (rights to the values only): value by value.
        DeleteRegValues(root, name, values, count);
        DeleteRegKeyIfEmpty(root, name);
        return;
    }
    DeleteValuesThrough(key, root, name, values, count);
    CloseAndDeleteKeyIfEmpty(key, root, name);
}

bool RegKeyExists(HKEY root, const char* name)
{
    char mapped[kKeyNameSize];
    if (!MapKeyName(root, name, mapped, sizeof mapped)) return false;
    HKEY k;
    if (RegOpenKeyExA(root, mapped, 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return false;
    (void)CloseKey(k);
    return true;
}

void SetWow64Writes(bool on)
{
    Wow64Writes = on;
}
