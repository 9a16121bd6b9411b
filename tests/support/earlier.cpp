#include "tests/support/earlier.h"

#include <windows.h>
#include <cstdio>
#include "tests/support/wintest.h"

namespace earlier {

namespace {
const HKEY CR = HKEY_CLASSES_ROOT;
const HKEY CU = HKEY_CURRENT_USER;
}  // namespace

std::vector<OwnerValue> OtherArcOwners()
{
    const auto Sz = wintest::SzBytes;
    std::vector<OwnerValue> v = {
        {".zip", "", REG_SZ, Sz("OtherArc.Zip")},
        {".zip", "Content Type", REG_SZ, Sz("application/x-otherarc-zip")},
        {".zip", "PerceivedType", REG_SZ, Sz("compressed")},
        {".zip\\ShellNew", "NullFile", REG_SZ, Sz("")},
        {".kvx", "", REG_SZ, Sz("OtherArc.Kvx")},
        {".kvx\\ShellNew", "FileName", REG_SZ, Sz("C:\\Templates\\empty.kvx")},
        {".7z", "", REG_SZ, Sz("OtherArc.7z")},
        {".7z", "Content Type", REG_SZ, Sz("application/x-otherarc-7z")},
    };
    static char names[30][8];
    for (int n = 0; n < 30; ++n) {
        snprintf(names[n], sizeof names[n], ".k%02d", n);
        v.push_back({names[n], "", REG_SZ, Sz("OtherArc.Kvx")});
    }
    return v;
}

std::string NativeTemplate()
{
    return std::string("Kvx!\x1a\x07\x00\xcf\x90\x73\x00\x00\x0d\x00", 14) + std::string(6, '\0');
}

std::string ZipEnd() { return std::string("PK\x05\x06", 4) + std::string(18, '\0'); }

static void DeleteValue(HKEY root, const std::string& key, const char* name)
{
    HKEY k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return;
    RegDeleteValueA(k, name);
    RegCloseKey(k);
}

// An earlier version's setup as it took one extension over: its record of
// the owner under the per-user product key, then the takeover, with its
// New-menu entry replacing the owner's when shell integration was chosen.
static void EarlierTakeOver(const installation::Installation& install, const char* ext, bool shell, bool native)
{
    const std::string record = std::string("Software\\Quonzel\\Setup\\") + ext;
    const std::string shellNew = std::string(ext) + "\\ShellNew";
    const std::string fileName = wintest::ReadString(CR, shellNew, "FileName");
    const bool nullFile = wintest::ReadValue(CR, shellNew, "NullFile").exists;
    wintest::WriteDword(CU, record, "Exist", wintest::KeyExists(CR, ext) ? 1 : 0);
    wintest::WriteString(CU, record, "Type", wintest::ReadString(CR, ext, ""));
    wintest::WriteString(CU, record, "Content", wintest::ReadString(CR, ext, "Content Type"));
    wintest::WriteString(CU, record, "ShellNew", !fileName.empty() ? fileName : nullFile ? "*" : "");
    const bool zip = std::string(ext) == ".zip";
    wintest::WriteString(CR, ext, "", zip ? "Quonzel.ZIP" : "Quonzel");
    DeleteValue(CR, ext, "Content Type");
    if (native) {
        // The thirty volumes of an NT installation, on every variant: a 9x
        // setup of this version then takes the other seventy on its own.
        for (int n = 0; n < 30; ++n) {
            char volume[8];
            snprintf(volume, sizeof volume, ".k%02d", n);
            wintest::WriteString(CR, volume, "", "Quonzel");
            DeleteValue(CR, volume, "Content Type");
        }
    }
    if (!shell || !(zip || native)) return;
    wintest::DeleteTree(CR, shellNew);
    const std::string bytes = native ? NativeTemplate() : ZipEnd();
    if (wintest::Is9xUnderTest()) {
        wintest::WriteBinary(CR, shellNew, "Data", bytes);
        return;
    }
    const std::string file = installation::In(install, native ? "kvxblank.dat" : "zipblank.dat");
    wintest::WriteFileBytes(file, bytes);
    wintest::WriteString(CR, shellNew, "FileName", file);
}

void RunEarlierVersion(const installation::Installation& install, bool shell)
{
    EarlierTakeOver(install, ".kvx", shell, true);
    EarlierTakeOver(install, ".zip", shell, false);
    EarlierTakeOver(install, ".7z", shell, false);
    EarlierTakeOver(install, ".ace", shell, false);  // no key before: Exist 0
    wintest::WriteDword(CU, "Software\\Quonzel\\Setup", "ShellExt", shell ? 1 : 0);
}

}  // namespace earlier
