// Registry state shared by the association tests: every extension the
// product can own, read back with types and bytes.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "integration/options.h"
#include "tests/support/wintest.h"

namespace assoc {

using wintest::DwordBytes;
using wintest::SzBytes;

// All extensions of the 14 archive types, in table order.
inline std::vector<std::string> AllExtensions()
{
    // tests/support/installation.cpp holds the same 22 names in kExtensions. An extension added
    // here belongs there too, or RegistrySnapshot will not see its key.
    return {".kvx", ".zip", ".cab", ".arj", ".lzh", ".lha", ".ace", ".7z", ".tar", ".gz", ".tgz",
            ".uue", ".xxe", ".uu",  ".bz2", ".tbz2", ".bz", ".tbz", ".jar", ".iso", ".z", ".taz"};
}

inline std::string Volume(int n)
{
    // Two digits with a leading zero: Volume(7) gives ".k07" and Volume(42) gives ".k42".
    char b[8];
    snprintf(b, sizeof b, ".k%02d", n);
    return b;
}

inline std::vector<std::string> ValueNames(HKEY root, const std::string& key)
{
    std::vector<std::string> names;
    HKEY k;
    // A key that cannot be opened gives the same empty list as a key without values.
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        char name[1024];
        // Reset on each pass, because RegEnumValueA overwrites it with the length of the name it
        // found.
        DWORD len = sizeof name;
        if (RegEnumValueA(k, i, name, &len, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
        names.push_back(name);
    }
    RegCloseKey(k);
    // The registry promises no order of values, so sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

inline void ExpectValue(HKEY root, const std::string& key, const std::string& name, DWORD type,
                        const std::string& bytes)
{
    wintest::RegValue v = wintest::ReadValue(root, key, name);
    EXPECT_TRUE(v.exists) << key << " \"" << name << "\" is missing";
    EXPECT_EQ(v.type, type) << key << " \"" << name << "\"";
    EXPECT_EQ(v.data, bytes) << key << " \"" << name << "\"";
}
inline void ExpectString(HKEY root, const std::string& key, const std::string& name, const std::string& text)
{
    // The type is checked as well as the text, so the same text stored as REG_EXPAND_SZ fails.
    ExpectValue(root, key, name, REG_SZ, SzBytes(text));
}
inline void ExpectNoValue(HKEY root, const std::string& key, const std::string& name)
{
    EXPECT_FALSE(wintest::ReadValue(root, key, name).exists) << key << " \"" << name << "\" should be absent";
}

// Removes every extension key, volume extension, class and the product key.
inline void ResetAssociationState()
{
    for (const std::string& e : AllExtensions()) wintest::DeleteTree(HKEY_CLASSES_ROOT, e);
    for (int n = 0; n < 100; ++n) wintest::DeleteTree(HKEY_CLASSES_ROOT, Volume(n));
    for (const char* c : {"Quonzel", "Quonzel.ZIP", "Quonzel.REV", ".rev", "OldArc.Archive", "Other.Kvx"})
        wintest::DeleteTree(HKEY_CLASSES_ROOT, c);
    wintest::DeleteTree(HKEY_CURRENT_USER, "Software\\Quonzel");
    wintest::DeleteTree(HKEY_LOCAL_MACHINE, "Software\\Quonzel");
}

inline SetupOptions Options(std::initializer_list<int> flagsOn)
{
    SetupOptions o;
    // Every option the caller does not name stays zero. This needs SetupOptions to remain a plain
    // struct: a std::string member would be broken by the memset.
    memset(&o, 0, sizeof o);
    // The numbers are indexes into Flag and must lie within it. Options({0, 2}) sets Flag[0] and
    // Flag[2] to 1.
    for (int f : flagsOn) o.Flag[f] = 1;
    return o;
}
inline SetupOptions NoOptions() { return Options({}); }

// The version the prefix reports: Windows 98 and NT 4.0 take template bytes.
inline bool VersionTakesTemplateData()
{
    std::string v = wintest::WinVersionUnderTest();
    return v == "win98" || v == "nt40";
}

}  // namespace assoc
