// Archive extensions taken over from their previous owners (remembered in a
// record of their own) and given back to them, and the Explorer "New" menu
// entries for the native format and ZIP with their template files.
#include <stdio.h>
#include <string.h>

#include "fileio/wholefile.h"
#include "integration/integration.h"
#include "registry/registry.h"
#include "res/names.h"
#include "util/helpers.h"
#include "util/log.h"
#include "util/stophook.h"
#include "util/text.h"

// Both templates are kept with their first byte zero so that no complete
// archive signature stands in the program's image; it is stored on use.
static unsigned char NativeArchiveTemplate[20] = {
    0x00, 'v', 'x', '!', 0x1A, 0x07, 0x00,  // marker
    0xCF, 0x90,                             // low 16 bits of the CRC-32 of bytes 9 to 19
    0x73, 0x00, 0x00, 0x0D, 0x00,           // type, flags, size 13
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,     // reserved
};
static unsigned char ZipArchiveTemplate[22] = {
    0x00, 'K', 0x05, 0x06,  // end of central directory, no entries, no comment
};

// Windows 98 and NT 4.0 (and older) take the New-menu template as bytes in
// the registry; Windows Me, 2000 and later take a file named by FileName.
bool NewMenuTakesTemplateData()
{
    const OSVERSIONINFOA& version = SystemVersion();
    return version.dwMajorVersion <= 4 && version.dwMinorVersion <= 10;
}

static const char* const kTemplateFiles[] = {"kvxblank.dat", "zipblank.dat"};

bool IsNewMenuTemplateName(const char* name)
{
    for (const char* own : kTemplateFiles)
        if (CompareNamesNoCase(name, own) == 0) return true;
    return false;
}

static void PrepareTemplates()
{
    NativeArchiveTemplate[0] = 'K';
    ZipArchiveTemplate[0] = 'P';
}

static bool IsTemplatePath(const char* path)
{
    for (const char* name : kTemplateFiles) {
        char own[1024];
        if (BuildSiblingPath(name, own, sizeof own) && CompareNamesNoCase(path, own) == 0) return true;
    }
    return false;
}

static bool IsTemplateBytes(const void* bytes, DWORD size)
{
    return (size == sizeof NativeArchiveTemplate && memcmp(bytes, NativeArchiveTemplate, size) == 0) ||
           (size == sizeof ZipArchiveTemplate && memcmp(bytes, ZipArchiveTemplate, size) == 0);
}

static bool HoldsTemplateFileName(HKEY shellNew)
{
    char fileName[1024];
    return ReadKeyString(shellNew, "FileName", fileName, "", sizeof fileName) && IsTemplatePath(fileName);
}

// nativeOnly: the native template alone, which no other program writes; the
// empty ZIP archive is also what systems ship as their own New-menu entry.
static bool HoldsTemplateData(HKEY shellNew, bool nativeOnly)
{
    unsigned char data[32];
    DWORD type = 0;
    DWORD size = 0;
    if (!ReadKeyBytes(shellNew, "Data", data, sizeof data, &type, &size) || type != REG_BINARY)
        return false;
    if (nativeOnly) return size == sizeof NativeArchiveTemplate && memcmp(data, NativeArchiveTemplate, size) == 0;
    return IsTemplateBytes(data, size);
}

enum { kTemplateValueCount = 2 };

// The product's own values in the key, read through one handle; false when
// the key cannot be opened for reading (then no New-menu entry is there).
static bool FindTemplateValues(const char* shellNewKey, const char* names[kTemplateValueCount], size_t* count)
{
    PrepareTemplates();
    *count = 0;
    HKEY key = OpenKeyForRead(HKEY_CLASSES_ROOT, shellNewKey);
    if (!key) return false;
    if (HoldsTemplateFileName(key)) names[(*count)++] = "FileName";
    if (HoldsTemplateData(key, false)) names[(*count)++] = "Data";
    (void)CloseKey(key);
    return true;
}

void RemoveNewMenuEntry(const char* shellNewKey)
{
    const char* names[kTemplateValueCount];
    size_t count;
    if (FindTemplateValues(shellNewKey, names, &count))
        DeleteRegValues(HKEY_CLASSES_ROOT, shellNewKey, names, count);
}

void RemoveNewMenuEntryAndEmptyKey(const char* shellNewKey)
{
    const char* names[kTemplateValueCount];
    size_t count;
    // A key that cannot be read is left alone, as one that is not there.
    if (FindTemplateValues(shellNewKey, names, &count))
        DeleteRegValuesAndKeyIfEmpty(HKEY_CLASSES_ROOT, shellNewKey, names, count);
}

static bool WroteNewMenuEntry(HKEY shellNew, const char* recorded)
{
    if (HoldsTemplateFileName(shellNew)) return true;
    if (!HoldsTemplateData(shellNew, false)) return false;
    // That setup deleted the owner's entry before it wrote its own.
    if (recorded[0] == '*') return !KeyHasValue(shellNew, "NullFile");
    if (recorded[0]) return !KeyHasValue(shellNew, "FileName");
    return HoldsTemplateData(shellNew, true);
}

bool EarlierSetupWroteNewMenuEntry(const char* shellNewKey, const char* recorded)
{
    PrepareTemplates();
    HKEY key = OpenKeyForRead(HKEY_CLASSES_ROOT, shellNewKey);
    bool wrote = WroteNewMenuEntry(key, recorded);
    (void)CloseKey(key);
    return wrote;
}

void RemoveNewMenuTemplates()
{
    PrepareTemplates();
    for (const char* name : kTemplateFiles) {
        char path[1024];
        if (!BuildSiblingPath(name, path, sizeof path)) continue;
        // A file of the user's that only has the name stays.
        unsigned char bytes[32];
        size_t size = 0;
        FILE* f = fopen(path, "rb");
        if (!f) continue;
        size = fread(bytes, 1, sizeof bytes, f);
        (void)fclose(f);
        if (!IsTemplateBytes(bytes, (DWORD)size)) continue;
        ReachChange("file deleted", path, NULL);
        if (DeleteFileA(path)) LogAction("New-menu template deleted", path);
    }
}

// replaceTree: a whole record holds the entry as it is now. Otherwise only
// the product's own values are replaced: what another program wrote there
// has no copy anywhere.
static void WriteNewMenuTemplate(const char* shellNewKey, bool native, bool replaceTree)
{
    const unsigned char* bytes = native ? NativeArchiveTemplate : ZipArchiveTemplate;
    DWORD size = native ? sizeof NativeArchiveTemplate : sizeof ZipArchiveTemplate;

    if (replaceTree)
        DeleteRegTree(HKEY_CLASSES_ROOT, shellNewKey);
    else
        RemoveNewMenuEntry(shellNewKey);
    if (NewMenuTakesTemplateData()) {
        (void)SetRegBinary(HKEY_CLASSES_ROOT, shellNewKey, "Data", bytes, size);
        return;
    }
    char path[1024];
    if (!BuildSiblingPath(kTemplateFiles[native ? 0 : 1], path, sizeof path))
        return;  // no path to name
    // Whatever an existing template holds is kept.
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        if (WriteWholeFile(path, bytes, size)) LogAction("New-menu template written", path);
    (void)SetRegString(HKEY_CLASSES_ROOT, shellNewKey, "FileName", path);
}

static bool FormatVolume(char* volume, size_t size, int n)
{
    return FormatText(volume, size, ".k%02d", n);
}

static void TakeOverExtension(const char* ext, const char* shellNewKey, const char* recordKey,
                              const ExtensionChoice& choice)
{
    bool native = choice.TypeRow == kTypeNative;
    bool zip = choice.TypeRow == kTypeZip;
    // Without a whole record of its owner an extension is not taken: giving
    // it back could not restore what it holds.
    bool treeRecorded = false;
    if (!KeepPreviousOwner(ext, EarlierRecord{recordKey, false}, &treeRecorded))
        return;

    (void)SetRegString(HKEY_CLASSES_ROOT, ext, "", zip ? kZipClass : kNativeClass);
    DeleteRegValue(HKEY_CLASSES_ROOT, ext, "Content Type");

    if (native) {
        int count = IsNtFamily() ? 30 : 100;
        for (int n = 0; n < count; ++n) {
            char volume[8];
            bool volumeRecorded;
            (void)FormatVolume(volume, sizeof volume, n);
            if (!KeepPreviousOwner(volume, EarlierRecord{recordKey, true}, &volumeRecorded))
                continue;
            (void)SetRegString(HKEY_CLASSES_ROOT, volume, "", kNativeClass);
            DeleteRegValue(HKEY_CLASSES_ROOT, volume, "Content Type");
        }
    }
    if (choice.NewMenuEntry && (zip || native)) {
        WriteNewMenuTemplate(shellNewKey, native, treeRecorded);
        MarkNewMenuEntryWritten(ext);
    }
}

static void GiveBackExtension(const char* ext, const char* recordKey, bool native, bool forget)
{
    // What the product does not own is not the product's to give back, but
    // its New-menu entry there names a template that goes with it.
    if (!GiveBackIfProducts(ext, EarlierRecord{recordKey, false}, forget)) WithdrawNewMenuEntry(ext);
    if (!native)
        return;
    // All hundred, whichever platform family wrote them; each goes back on
    // its own, and only while it is still the product's. Earlier versions
    // kept no record of them: the native extension's record stands for all.
    EarlierRecord earlier = {recordKey, true};
    for (int n = 0; n < 100; ++n) {
        char volume[8];
        (void)FormatVolume(volume, sizeof volume, n);
        (void)GiveBackIfProducts(volume, earlier, forget);
    }
}

void AssociateExtension(const char* ext, const ExtensionChoice& choice)
{
    PrepareTemplates();

    char shellNewKey[256];
    char recordKey[256];
    // An extension too long for a key name cannot be associated at all.
    if (!FormatText(shellNewKey, sizeof shellNewKey, "%s\\ShellNew", ext) ||
        !FormatText(recordKey, sizeof recordKey, "Setup\\%s", ext))
        return;

    if (choice.TakeOver)
        TakeOverExtension(ext, shellNewKey, recordKey, choice);
    else
        GiveBackExtension(ext, recordKey, choice.TypeRow == kTypeNative, choice.ForgetOwner);
}

void ApplyAssociations(const SetupOptions* options, bool forgetOwners)
{
    bool shell = options->Flag[kFlagShellIntegration] != 0;
    for (int i = 0; i < kArchiveTypeCount; ++i) {
        bool associate = options->Flag[i] != 0;
        const char* rest = ArchiveTypeTable[i].Extensions;
        while (*rest) {
            // One extension: the rest of the list up to its next dot.
            char ext[52];
            bool whole = CopyText(ext, sizeof ext, rest);
            char* dot = strchr(ext + 1, '.');
            if (dot)
                *dot = 0;
            else if (!whole)
                break;  // no extension is that long: the list is malformed
            AssociateExtension(ext, ExtensionChoice{associate, shell, i, forgetOwners && !associate});
            rest += strlen(ext);
        }
    }
}
