// Registry read-backs shared by the dialog tests.
#pragma once
#include <gtest/gtest.h>
#include <string>

#include "tests/support/wintest.h"

namespace sd {

inline std::string DwordBytes(DWORD v) { return std::string((const char*)&v, 4); }

// A REG_DWORD under HKCU\Software\Quonzel\<key>, as the setup dialogs write them.
inline ::testing::AssertionResult ProductDwordIs(const std::string& key, const std::string& name, DWORD want)
{
    wt::RegValue v = wt::ReadValue(HKEY_CURRENT_USER, "Software\\Quonzel\\" + key, name);
    if (!v.exists) return ::testing::AssertionFailure() << key << " " << name << " missing";
    if (v.type != REG_DWORD) return ::testing::AssertionFailure() << key << " " << name << " type " << v.type;
    if (v.data != DwordBytes(want))
        return ::testing::AssertionFailure() << key << " " << name << " holds other bytes than " << want;
    return ::testing::AssertionSuccess();
}

inline bool ProductValueExists(const std::string& key, const std::string& name)
{
    return wt::ReadValue(HKEY_CURRENT_USER, "Software\\Quonzel\\" + key, name).exists;
}

// The archive types in check-box order with their settings keys.
static const char* const kTypeKeys[14] = {"Setup\\.kvx", "Setup\\.zip", "Setup\\.cab", "Setup\\.arj", "Setup\\.lzh",
                                          "Setup\\.ace", "Setup\\.7z",  "Setup\\.tar", "Setup\\.gz",  "Setup\\.uue",
                                          "Setup\\.bz2", "Setup\\.jar", "Setup\\.iso", "Setup\\.z"};
struct LinkValue {
    int id;
    const char* key;
    const char* name;
};
static const LinkValue kChoiceValues[6] = {
    {5115, "Setup\\Links", "Desktop"}, {5116, "Setup\\Links", "StartMenu"}, {5117, "Setup\\Links", "Programs"},
    {5118, "Setup", "ShellExt"},       {5119, "Setup", "CascadedMenu"},     {5120, "Setup", "MenuIcons"},
};

}  // namespace sd
