// Setup, then uninstall, both silent, with the real program: whatever other
// programs kept under the extensions before setup is there again afterwards,
// byte for byte, and the product folder is gone. The states other programs
// leave are data; every one runs with every option set.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "tests/uninstall/installation.h"

namespace {

const HKEY CR = HKEY_CLASSES_ROOT;

struct Value {
    const char* key;
    const char* name;  // nullptr: the key alone, without values
    DWORD type;
    std::string data;
};

std::string Sz(const char* s) { return std::string(s) + '\0'; }
std::string ZipEnd() { return std::string("PK\x05\x06", 4) + std::string(18, '\0'); }

// What another program writes after setup, over the product's association.
struct LaterOwner {
    const char* key;
    std::vector<Value> values;
};

struct PreState {
    const char* name;
    std::vector<Value> before;  // written before setup
    std::vector<LaterOwner> later;
};

const std::vector<PreState>& PreStates()
{
    static const std::vector<PreState> states = {
        {"owners",
         {
             // A zip owner as systems ship it: template bytes equal to the
             // product's own, a perceived type, the program list.
             {".zip", "", REG_SZ, Sz("OtherArc.Zip")},
             {".zip", "Content Type", REG_SZ, Sz("application/x-otherarc-zip")},
             {".zip", "PerceivedType", REG_SZ, Sz("compressed")},
             {".zip\\OpenWithProgids", "OtherArc.Zip", REG_NONE, ""},
             {".zip\\ShellNew", "Data", REG_BINARY, ZipEnd()},
             {".zip\\ShellNew", "ItemName", REG_EXPAND_SZ, Sz("@%SystemRoot%\\otherarc.dll,-10194")},
             // A New-menu entry that runs a command.
             {".kvx", "", REG_SZ, Sz("OtherArc.Kvx")},
             {".kvx", "Content Type", REG_SZ, Sz("application/x-kvx")},
             {".kvx\\ShellNew", "Command", REG_EXPAND_SZ, Sz("\"%ProgramFiles%\\OtherArc\\new.exe\" \"%1\"")},
             {".kvx\\ShellNew", "IconPath", REG_EXPAND_SZ, Sz("%ProgramFiles%\\OtherArc\\new.exe,2")},
             {".kvx\\ShellNew", "MenuText", REG_SZ, Sz("OtherArc archive")},
             {".rev", "", REG_SZ, Sz("OtherArc.Rev")},
             {".rev\\OpenWithProgids", "OtherArc.Rev", REG_NONE, ""},
             {".k00", "", REG_SZ, Sz("OtherArc.Volume")},
             {".k00", "Content Type", REG_SZ, Sz("application/x-otherarc-volume")},
             {".k07", "", REG_SZ, Sz("OtherArc.Volume")},
             {".k45", "", REG_SZ, Sz("FooPack.Part")},
             {".cab", "", REG_SZ, Sz("CABFolder")},
             {".cab", "Content Type", REG_SZ, Sz("application/vnd.ms-cab-compressed")},
             {".cab\\OpenWithProgids", "CABFolder", REG_SZ, Sz("")},
             {".7z", "", REG_SZ, Sz("FooPack.7z")},
             {".7z\\ShellNew", "FileName", REG_SZ, Sz("C:\\Templates\\empty.7z")},
             {".iso", "", REG_SZ, Sz("Windows.IsoFile")},
         },
         {}},
        {"forms",
         {
             // A non-empty NullFile, a subkey, and a key without a class.
             {".zip", "", REG_SZ, Sz("FooPack.Zip")},
             {".zip\\ShellNew", "NullFile", REG_SZ, Sz("keep")},
             {".zip\\ShellNew", "ItemName", REG_SZ, Sz("FooPack archive")},
             {".zip\\ShellNew\\Config", "DontRename", REG_SZ, Sz("")},
             {".zip\\ShellNew\\Config", "BeforeSeparator", REG_DWORD, std::string("\x01\0\0\0", 4)},
             {".kvx\\OpenWithProgids", "OtherArc.Kvx", REG_NONE, ""},
             {".kvx\\ShellNew", "FileName", REG_SZ, Sz("kvxblank.dat")},
             {".kvx\\ShellNew", "NullFile", REG_SZ, Sz("")},
             {".lzh", "", REG_SZ, Sz("")},
             {".jar", nullptr, 0, ""},
             {".tar", "", REG_SZ, Sz("FooPack.Tar")},
             {".k29", "", REG_SZ, Sz("FooPack.Part")},
             {".k29\\ShellNew", "NullFile", REG_SZ, Sz("")},
         },
         // Taken over after setup: the later owner keeps them.
         {{".tar", {{".tar", "", REG_SZ, Sz("LaterArc.Tar")}, {".tar\\OpenWithProgids", "LaterArc.Tar", REG_NONE, ""}}},
          {".k03", {{".k03", "", REG_SZ, Sz("LaterArc.Volume")}}},
          {".rev", {{".rev", "", REG_SZ, Sz("LaterArc.Rev")}}}}},
        {"nothing", {}, {{".ace", {{".ace", "", REG_SZ, Sz("LaterArc.Ace")}}}}},
    };
    return states;
}

struct OptionSet {
    const char* name;
    std::vector<std::pair<std::string, std::string>> off;  // key below Software\Quonzel, DWORD value set to 0
};

const std::vector<OptionSet>& OptionSets()
{
    static const std::vector<OptionSet> sets = {
        {"defaults", {}},
        {"noshell", {{"Setup", "ShellExt"}}},
        {"notypes",
         {{"Setup\\.kvx", "Set"}, {"Setup\\.zip", "Set"}, {"Setup\\.cab", "Set"}, {"Setup\\.arj", "Set"},
          {"Setup\\.lzh", "Set"}, {"Setup\\.ace", "Set"}, {"Setup\\.7z", "Set"}, {"Setup\\.tar", "Set"},
          {"Setup\\.gz", "Set"}, {"Setup\\.uue", "Set"}, {"Setup\\.bz2", "Set"}, {"Setup\\.jar", "Set"},
          {"Setup\\.iso", "Set"}, {"Setup\\.z", "Set"}}},
    };
    return sets;
}

void Write(const Value& v)
{
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(CR, v.key, 0, NULL, 0, KEY_WRITE, NULL, &k, NULL), ERROR_SUCCESS) << v.key;
    if (v.name)
        EXPECT_EQ(RegSetValueExA(k, v.name, 0, v.type, (const BYTE*)v.data.data(), (DWORD)v.data.size()),
                  ERROR_SUCCESS)
            << v.key << " " << v.name;
    RegCloseKey(k);
}

std::vector<std::string> TouchedKeys()
{
    std::vector<std::string> keys = {".kvx", ".zip", ".cab", ".arj", ".lzh", ".lha", ".ace", ".7z",
                                     ".tar", ".gz", ".tgz", ".uue", ".xxe", ".uu", ".bz2", ".tbz2",
                                     ".bz", ".tbz", ".jar", ".iso", ".z", ".taz", ".rev",
                                     "Quonzel", "Quonzel.ZIP", "Quonzel.REV"};
    for (int n = 0; n < 100; ++n) {
        char name[8];
        snprintf(name, sizeof name, ".k%02d", n);
        keys.push_back(name);
    }
    return keys;
}

void ClearState()
{
    for (const std::string& k : TouchedKeys()) wintest::DeleteTree(CR, k);
    wintest::DeleteTree(HKEY_CURRENT_USER, "Software\\Quonzel");
    wintest::DeleteTree(HKEY_LOCAL_MACHINE, "Software\\Quonzel");
    wintest::DeleteTree(HKEY_LOCAL_MACHINE,
                        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quonzel archiver");
    wintest::DeleteTree(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quonzel.exe");
}

// The snapshot's lines of every key but the given ones (their trees aside).
std::string Without(const std::string& snapshot, const std::vector<std::string>& keys)
{
    std::string out;
    bool skipping = false;
    for (const std::string& l : installation::SnapshotLines(snapshot)) {
        if (!l.empty() && (l[0] == '[' || l[0] == '#')) {
            skipping = false;
            for (const std::string& k : keys)
                if (l == "[" + k + "]" || l.compare(0, k.size() + 2, "[" + k + "\\") == 0) skipping = true;
        }
        if (!skipping) out += l + "\n";
    }
    return out;
}

class RoundTrip : public ::testing::TestWithParam<std::tuple<size_t, size_t>> {
protected:
    void SetUp() override
    {
        installation::RemoveStaleScript();
        ClearState();
    }
    void TearDown() override
    {
        if (!install.root.empty()) wintest::RemoveTree(install.root);
        ClearState();
        installation::RemoveStaleScript();
    }
    installation::Installation install;
};

TEST_P(RoundTrip, LeavesEveryOtherProgramsRegistrationAsItFoundIt)
{
    const PreState& state = PreStates()[std::get<0>(GetParam())];
    const OptionSet& options = OptionSets()[std::get<1>(GetParam())];
    for (const Value& v : state.before) Write(v);
    // Not listed: the installer does not always name the template files.
    install = installation::MakeInstallation(std::string("rt-") + state.name + "-" + options.name,
                                   "Quonzel.exe\r\nuninstall.exe\r\nUninstall.lst\r\n");
    const std::string before = installation::RegistrySnapshot();

    for (const auto& off : options.off)
        wintest::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\" + off.first, off.second, 0);
    ASSERT_EQ(installation::RunSilentSetup(install), 0);
    // Setup really ran: without it the comparison proves nothing.
    ASSERT_EQ(wintest::ReadString(CR, ".rev", ""), "Quonzel.REV");
    ASSERT_NE(installation::RegistrySnapshot(), before);
    // The uninstall below runs what the installed-programs list would run.
    ASSERT_EQ(wintest::ReadString(HKEY_LOCAL_MACHINE,
                             "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quonzel archiver",
                             "UninstallString"),
              wintest::Quote(install.program));

    std::vector<std::string> laterKeys;
    std::string laterTrees;
    for (const LaterOwner& later : state.later) {
        for (const Value& v : later.values) Write(v);
        laterKeys.push_back(later.key);
        laterTrees += wintest::DumpTree(CR, later.key);
    }

    ASSERT_TRUE(installation::RunSilentUninstall(install));

    const std::string after = installation::RegistrySnapshot();
    EXPECT_EQ(installation::SnapshotDifference(installation::WithoutKnownLeftovers(Without(before, laterKeys)),
                                     installation::WithoutKnownLeftovers(Without(after, laterKeys))),
              "");
    std::string laterAfter;
    for (const std::string& k : laterKeys) laterAfter += wintest::DumpTree(CR, k);
    EXPECT_EQ(laterAfter, laterTrees) << "what another program took after setup stays with it";
    installation::ExpectRemovedBesidesScriptWork(install);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info)
{
    return std::string(PreStates()[std::get<0>(info.param)].name) + "_" + OptionSets()[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(PreStatesTimesOptions, RoundTrip,
                         ::testing::Combine(::testing::Range<size_t>(0, 3), ::testing::Range<size_t>(0, 3)), CaseName);

}  // namespace
