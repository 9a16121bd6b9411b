// Every registry access of the program. Key names given with
// HKEY_CURRENT_USER are relative to the product key HKCU\Software\Quonzel,
// unless they start with a backslash (then relative to HKCU itself).
#pragma once
#include <windows.h>

// The name as the system gets it into dst (size bytes); false when the name
// is longer than size less 20 bytes (the program's keys: 236 characters).
bool MapKeyName(HKEY root, const char* name, char* dst, size_t size);
// Opened or created for writing (in the 64-bit view while SetWow64Writes is
// on); NULL with the system's error in error.
HKEY CreateKeyForWrite(HKEY root, const char* name, LONG* error);
// Opened for reading values and listing subkeys; NULL when it cannot be.
HKEY OpenKeyForRead(HKEY root, const char* name);
// Opened for reading, listing and writing (deleting values, subkeys); NULL
// with the system's error in error (ERROR_INVALID_NAME for a name too long).
HKEY OpenKeyForChange(HKEY root, const char* name, LONG* error);
bool CloseKey(HKEY key);

// Every write ends here: type and bytes as given.
LONG SetRegRaw(HKEY root, const char* key, const char* value, DWORD type, const void* data, DWORD size);
LONG SetRegString(HKEY root, const char* key, const char* value, const char* text);
LONG SetRegDword(HKEY root, const char* key, const char* value, DWORD data);
LONG SetRegBinary(HKEY root, const char* key, const char* value, const void* data, DWORD size);
// The Set functions return the system's error code, ERROR_SUCCESS when written;
// the Product ones write below HKEY_CURRENT_USER.
LONG SetProductString(const char* key, const char* value, const char* text);
LONG SetProductDword(const char* key, const char* value, DWORD data);

// The raw value of at most size bytes, its type and its byte count (the
// string and number reads go through it); false when missing or larger.
bool GetRegBytes(HKEY root, const char* key, const char* value, void* dst, DWORD size, DWORD* type,
                 DWORD* count);
// A string of at most size bytes with its terminator (one stored without it is
// terminated); def copied into dst, and false, when missing, empty or larger.
bool GetRegString(HKEY root, const char* key, const char* value, char* dst, const char* def, DWORD size);
bool GetProductString(const char* key, const char* value, char* dst, const char* def, DWORD size);
// A value of at most four bytes into out; def, and false, when missing or larger.
bool GetRegDword(HKEY root, const char* key, const char* value, DWORD* out, DWORD def);
DWORD GetProductDword(const char* key, const char* value, DWORD def);
// The same reads through a key already open for reading (a NULL key reads
// as missing), for a caller that reads several values of one key.
bool ReadKeyBytes(HKEY key, const char* value, void* dst, DWORD size, DWORD* type, DWORD* count);
bool ReadKeyString(HKEY key, const char* value, char* dst, const char* def, DWORD size);
bool ReadKeyDword(HKEY key, const char* value, DWORD* out, DWORD def);
bool RegKeyExists(HKEY root, const char* name);
bool RegValueExists(HKEY root, const char* key, const char* value);
// The same through a key open for reading (NULL: none).
bool KeyHasValue(HKEY key, const char* value);
// How many subkeys and values a key open with KEY_QUERY_VALUE holds; false
// when it cannot be asked.
bool CountKeyContents(HKEY key, DWORD* subkeys, DWORD* values);
// True for a missing key and for one without values and subkeys.
bool RegKeyHoldsNothing(HKEY root, const char* name);
// The same of a key open with KEY_QUERY_VALUE; false when it cannot be asked.
bool KeyHoldsNothing(HKEY key);

// The key alone: on the NT family one with subkeys stays, the 9x family deletes them with it.
void DeleteRegKey(HKEY root, const char* name);
// DeleteRegKey in the 64-bit view, for a 32-bit process on 64-bit Windows
// (where RegDeleteKeyExA exists); elsewhere nothing.
void DeleteRegKey64(HKEY root, const char* name);
// Deletes the key only when it holds nothing, on both platform families.
void DeleteRegKeyIfEmpty(HKEY root, const char* name);
// The same of root\name through key (open with KEY_QUERY_VALUE), which it closes.
void CloseAndDeleteKeyIfEmpty(HKEY key, HKEY root, const char* name);
// A key below the product key, without its subkeys (DeleteRegKey of HKEY_CURRENT_USER).
void DeleteProductSubkey(const char* name);
void DeleteRegValue(HKEY root, const char* key, const char* value);
// Several values of one key, through one handle.
void DeleteRegValues(HKEY root, const char* key, const char* const* values, size_t count);
// DeleteRegValues through a key opened for change; root and name name it
// in the log.
void DeleteValuesThrough(HKEY key, HKEY root, const char* name, const char* const* values, size_t count);
// DeleteRegValues, then DeleteRegKeyIfEmpty of the same key, through one
// handle where the rights allow.
void DeleteRegValuesAndKeyIfEmpty(HKEY root, const char* key, const char* const* values, size_t count);
// The same through a key opened for change, which it closes.
void DeleteValuesAndKeyIfEmptyThrough(HKEY key, HKEY root, const char* name, const char* const* values,
                                      size_t count);
// While on, keys are created and written in the 64-bit view.
void SetWow64Writes(bool on);

// Byte-for-byte copies of one value (false when the source has none) and of a
// whole key tree (false when the source is missing or a part was not copied),
// of any size and name length the registry allows.
bool CopyRegValue(HKEY fromRoot, const char* fromKey, const char* value, HKEY toRoot, const char* toKey);
bool CopyRegTree(HKEY fromRoot, const char* from, HKEY toRoot, const char* to);

// The registry's limit of one key name, 255 characters, in bytes of a
// multibyte code page, with the terminator.
enum { kKeyNameBytes = 255 * 2 + 1 };
// A buffer on the process heap, as large as the longest value name of a key.
struct RegName {
    char* Text;
    DWORD Size;  // bytes
};
bool AllocateValueName(HKEY key, RegName* name);
void FreeRegName(RegName* name);

// Deletes a key with everything below it.
void DeleteRegTree(HKEY root, const char* name);
// Passes that the last DeleteRegTree took (0 when one 9x call did it); for tests.
int LastTreeDeletionPasses();
