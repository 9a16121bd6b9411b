// Registry read-backs shared by the dialog tests.
#pragma once
#include <gtest/gtest.h>
#include <string>

#include "res/resource.h"
#include "tests/support/wintest.h"

namespace setupdriver {

// Turns the registry values the setup dialogs leave behind into test assertions, and lists the
// keys and names those dialogs use. A check reads one value through wintest::ReadValue below
// HKCU\Software\Quonzel and compares its raw bytes with the four bytes DwordBytes takes from
// memory, so 1 is 01 00 00 00 on Windows. The tables give tests the key and name arguments for the
// checks.
inline std::string DwordBytes(DWORD v) { return std::string((const char*)&v, 4); }

// A REG_DWORD under HKCU\Software\Quonzel\<key>, as the setup dialogs write them.
inline ::testing::AssertionResult ProductDwordIs(const std::string& key, const std::string& name, DWORD want)
{
    wintest::RegValue v = wintest::ReadValue(HKEY_CURRENT_USER, "Software\\Quonzel\\" + key, name);
    // Existence, type and bytes are tested in that order, so the message names the first mismatch;
    // a REG_BINARY with the same four bytes fails on its type.
    if (!v.exists) return ::testing::AssertionFailure() << key << " " << name << " missing";
    if (v.type != REG_DWORD) return ::testing::AssertionFailure() << key << " " << name << " type " << v.type;
    // The comparison covers length as well, so data of more or fewer than four bytes fails.
    if (v.data != DwordBytes(want))
        return ::testing::AssertionFailure() << key << " " << name << " holds other bytes than " << want;
    return ::testing::AssertionSuccess();
}

// Type and data are ignored: a stored 0 counts as present, which lets a test tell "switched off"
// from "never written".
inline bool ProductValueExists(const std::string& key, const std::string& name)
{
    return wintest::ReadValue(HKEY_CURRENT_USER, "Software\\Quonzel\\" + key, name).exists;
}

// The archive types in check-box order with their settings keys.
static const char* const kTypeKeys[14] = {"Setup\\.kvx", "Setup\\.zip", "Setup\\.cab", "Setup\\.arj", "Setup\\.lzh",
                                          "Setup\\.ace", "Setup\\.7z",  "Setup\\.tar", "Setup\\.gz",  "Setup\\.uue",
                                          "Setup\\.bz2", "Setup\\.jar", "Setup\\.iso", "Setup\\.z"};
// Pairs a control with the registry value holding its choice; key is relative to the product key,
// as ProductDwordIs and ProductValueExists expect.
struct LinkValue {
    int id;
    const char* key;
    const char* name;
};
static const LinkValue kChoiceValues[6] = {
    {IDC_DESKTOP_LINK, "Setup\\Links", "Desktop"},   {IDC_STARTMENU_LINK, "Setup\\Links", "StartMenu"},
    {IDC_PROGRAM_GROUP, "Setup\\Links", "Programs"}, {IDC_SHELL_INTEGRATION, "Setup", "ShellExt"},
    {IDC_CASCADED_MENUS, "Setup", "CascadedMenu"},   {IDC_MENU_ICONS, "Setup", "MenuIcons"},
};

}  // namespace setupdriver
