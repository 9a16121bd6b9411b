// Archive extensions taken over from their previous owners (remembered in a
// backup record under the product key) and given back to them, and the
// Explorer "New" menu entries for the native format and ZIP.
#include <stdio.h>
#include <string.h>

#include "integration/integration.h"
#include "registry/registry.h"
#include "util/helpers.h"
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

static const char kNativeClass[] = "Quonzel";
static const char kZipClass[] = "Quonzel.ZIP";

// Windows 98 and NT 4.0 (and older) take the New-menu template as bytes in
// the registry; Windows Me, 2000 and later take a file named by FileName.
bool NewMenuTakesTemplateData()
{
    OSVERSIONINFOA version;
    memset(&version, 0, sizeof version);
    version.dwOSVersionInfoSize = 148;
    (void)GetVersionExA(&version);
    return version.dwMajorVersion <= 4 && version.dwMinorVersion <= 10;
}

static bool IsProductClass(const char* name)
{
    return CompareNamesNoCase(name, kNativeClass) == 0 || CompareNamesNoCase(name, kZipClass) == 0;
}

static void RecordPreviousOwner(const char* ext, const char* shellNewKey, const char* recordKey)
{
    char previousClass[512];
    char previousContent[512];
    char previousFileName[1024];
    char nullFile[10];
    (void)GetRegString(HKEY_CLASSES_ROOT, ext, "", previousClass, "", sizeof previousClass);
    (void)GetRegString(HKEY_CLASSES_ROOT, ext, "Content Type", previousContent, "", sizeof previousContent);
    (void)GetRegString(HKEY_CLASSES_ROOT, shellNewKey, "FileName", previousFileName, "", sizeof previousFileName);
    bool hadNullFile = GetRegString(HKEY_CLASSES_ROOT, shellNewKey, "NullFile", nullFile, "", sizeof nullFile);

    (void)SetProductDword(recordKey, "Exist", RegKeyExists(HKEY_CLASSES_ROOT, ext) ? 1 : 0);
    (void)SetProductString(recordKey, "Type", previousClass);
    (void)SetProductString(recordKey, "Content", previousContent);
    const char* shellNew = previousFileName[0] ? previousFileName : hadNullFile ? "*" : "";
    (void)SetProductString(recordKey, "ShellNew", shellNew);
}

static void WriteNewMenuTemplate(const char* shellNewKey, bool native)
{
    const unsigned char* bytes = native ? NativeArchiveTemplate : ZipArchiveTemplate;
    DWORD size = native ? sizeof NativeArchiveTemplate : sizeof ZipArchiveTemplate;

    DeleteRegKey(HKEY_CLASSES_ROOT, shellNewKey);
    if (NewMenuTakesTemplateData()) {
        (void)SetRegBinary(HKEY_CLASSES_ROOT, shellNewKey, "Data", bytes, size);
        return;
    }
    char path[1024];
    if (!BuildSiblingPath(native ? "kvxblank.dat" : "zipblank.dat", path, sizeof path))
        return;  // no path to name
    // Whatever an existing template holds is kept.
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
        FILE* f = fopen(path, "wb");
        if (f) {
            (void)fwrite(bytes, size, 1, f);
            (void)fclose(f);
        }
    }
    (void)SetRegString(HKEY_CLASSES_ROOT, shellNewKey, "FileName", path);
}

static void TakeOverExtension(const char* ext, const char* shellNewKey, const char* recordKey, bool shell,
                              bool native, bool zip)
{
    // The record always describes the last owner before the product.
    if (!IsAssociatedWithProduct(ext))
        RecordPreviousOwner(ext, shellNewKey, recordKey);

    (void)SetRegString(HKEY_CLASSES_ROOT, ext, "", zip ? kZipClass : kNativeClass);
    DeleteRegValue(HKEY_CLASSES_ROOT, ext, "Content Type");

    if (native) {
        int count = IsNtFamily() ? 30 : 100;
        for (int n = 0; n < count; ++n) {
            char volume[8];
            (void)FormatText(volume, sizeof volume, ".k%02d", n);
            (void)SetRegString(HKEY_CLASSES_ROOT, volume, "", kNativeClass);
            DeleteRegValue(HKEY_CLASSES_ROOT, volume, "Content Type");
        }
    }
    if (shell && (zip || native))
        WriteNewMenuTemplate(shellNewKey, native);
}

static void GiveBackExtension(const char* ext, const char* shellNewKey, const char* recordKey, bool native,
                              bool zip)
{
    // What the product does not own is not the product's to give back.
    if (!IsAssociatedWithProduct(ext))
        return;

    bool existed = GetProductDword(recordKey, "Exist", 1) != 0;
    char previousClass[512];
    char previousContent[512];
    (void)GetProductString(recordKey, "Type", previousClass, "", sizeof previousClass);
    if (IsProductClass(previousClass))
        previousClass[0] = 0;
    (void)GetProductString(recordKey, "Content", previousContent, "", sizeof previousContent);

    if (existed) {
        (void)SetRegString(HKEY_CLASSES_ROOT, ext, "", previousClass);
        if (previousContent[0])
            (void)SetRegString(HKEY_CLASSES_ROOT, ext, "Content Type", previousContent);
        else
            DeleteRegValue(HKEY_CLASSES_ROOT, ext, "Content Type");

        char shellNew[1024];
        (void)GetProductString(recordKey, "ShellNew", shellNew, "", sizeof shellNew);
        DeleteRegValue(HKEY_CLASSES_ROOT, shellNewKey, "FileName");
        // Where the New menu took the template bytes, they are ours too.
        if (native || zip)
            DeleteRegValue(HKEY_CLASSES_ROOT, shellNewKey, "Data");
        if (shellNew[0] == '*')
            (void)SetRegString(HKEY_CLASSES_ROOT, shellNewKey, "NullFile", "");
        else if (shellNew[0])
            (void)SetRegString(HKEY_CLASSES_ROOT, shellNewKey, "FileName", shellNew);
    } else {
        DeleteRegKey(HKEY_CLASSES_ROOT, shellNewKey);
        (void)SetRegString(HKEY_CLASSES_ROOT, ext, "", "");
        DeleteRegKey(HKEY_CLASSES_ROOT, ext);  // stays, emptied, while it has subkeys
    }

    if (native) {
        // All hundred, whichever platform family wrote them.
        for (int n = 0; n < 100; ++n) {
            char volume[8];
            (void)FormatText(volume, sizeof volume, ".k%02d", n);
            if (existed && previousClass[0]) {
                (void)SetRegString(HKEY_CLASSES_ROOT, volume, "", previousClass);
                if (previousContent[0])
                    (void)SetRegString(HKEY_CLASSES_ROOT, volume, "Content Type", previousContent);
            } else {
                DeleteRegKey(HKEY_CLASSES_ROOT, volume);
            }
        }
    }
}

void AssociateExtension(const char* ext, bool associate, bool shell, bool native, bool zip)
{
    NativeArchiveTemplate[0] = 'K';
    ZipArchiveTemplate[0] = 'P';

    char shellNewKey[256];
    char recordKey[256];
    // An extension too long for a key name cannot be associated at all.
    if (!FormatText(shellNewKey, sizeof shellNewKey, "%s\\ShellNew", ext) ||
        !FormatText(recordKey, sizeof recordKey, "Setup\\%s", ext))
        return;

    if (associate)
        TakeOverExtension(ext, shellNewKey, recordKey, shell, native, zip);
    else
        GiveBackExtension(ext, shellNewKey, recordKey, native, zip);
}

void ApplyAssociations(const SetupOptions* options)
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
            AssociateExtension(ext, associate, shell, i == 0, i == 1);
            rest += strlen(ext);
        }
    }
}
