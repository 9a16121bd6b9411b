// Setup, then uninstall, both silent, with the real program: whatever other
// programs kept under the extensions before setup is there again afterwards,
// byte for byte, and the product folder is gone. The states other programs
// leave are data; every one runs with every option set.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "tests/support/earlier.h"
#include "tests/support/installation.h"

namespace {

const HKEY CR = HKEY_CLASSES_ROOT;

struct Value {
    const char* key;
    const char* name;  // nullptr: the key alone, without values
    DWORD type;
    std::string data;
    HKEY root = HKEY_CLASSES_ROOT;
};

// A string value's bytes, short for the tables below.
const auto Sz = wintest::SzBytes;
using earlier::ZipEnd;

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

// One name at a time: the ANSI functions take at most 260 characters of a
// whole path under Wine.
HKEY CreatePath(HKEY root, const std::string& key)
{
    HKEY current = root;
    size_t start = 0;
    for (;;) {
        size_t slash = key.find('\\', start);
        HKEY next = NULL;
        LONG result = RegCreateKeyExA(current, key.substr(start, slash - (slash == std::string::npos ? 0 : start)).c_str(),
                                      0, NULL, 0, KEY_WRITE | KEY_ENUMERATE_SUB_KEYS, NULL, &next, NULL);
        if (current != root) RegCloseKey(current);
        if (result != ERROR_SUCCESS) return NULL;
        current = next;
        if (slash == std::string::npos) return current;
        start = slash + 1;
    }
}

void Write(const Value& v)
{
    HKEY k = CreatePath(v.root, v.key);
    ASSERT_TRUE(k != NULL) << v.key;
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

// Every case starts and ends without the product's registry state, its
// installation and a script of an earlier run.
template <class Param> class CleanCase : public ::testing::TestWithParam<Param> {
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

class RoundTrip : public CleanCase<std::tuple<size_t, size_t>> {};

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


// Sequences of runs as people live them: an earlier version before this one,
// setups run twice, another user uninstalling, other programs writing in
// between. Each ends with the registry as it was before the product's first
// setup, byte for byte, but for what other programs wrote meanwhile and keep.

const HKEY CU = HKEY_CURRENT_USER;
const HKEY LM = HKEY_LOCAL_MACHINE;

enum class Run { Earlier, Setup, Write, Uninstall };
struct Action {
    Run run;
    bool flag;                  // Earlier, Setup: with shell integration; Uninstall: by another user
    std::vector<Value> values;  // Write: what another program writes
};
Action Earlier(bool shell) { return {Run::Earlier, shell, {}}; }
Action Setup(bool shell) { return {Run::Setup, shell, {}}; }
Action Writes(std::vector<Value> values) { return {Run::Write, false, std::move(values)}; }
Action Uninstall() { return {Run::Uninstall, false, {}}; }
Action UninstallByAnotherUser() { return {Run::Uninstall, true, {}}; }

struct Sequence {
    const char* name;
    std::vector<Value> before;  // other programs' state before the first setup
    std::vector<Action> actions;
    std::vector<Value> kept;    // written by other programs meanwhile, there after the uninstall too
};

std::string Long(char c, size_t n) { return std::string(n, c); }

// OtherArc owns .zip, .kvx and the volumes with what an earlier version's
// per-user record can hold of them.
std::vector<Value> OtherArcOwners()
{
    std::vector<Value> v;
    for (const earlier::OwnerValue& o : earlier::OtherArcOwners()) v.push_back({o.key, o.name, o.type, o.data});
    return v;
}

// The same with New-menu entries no earlier record could hold: an earlier
// version without shell integration never touched them.
std::vector<Value> OtherArcOwnersWithNewMenus()
{
    std::vector<Value> v = OtherArcOwners();
    v.push_back({".zip\\ShellNew", "ItemName", REG_EXPAND_SZ, Sz("@%SystemRoot%\\otherarc.dll,-10194")});
    v.push_back({".kvx\\ShellNew", "Command", REG_EXPAND_SZ, Sz("\"%ProgramFiles%\\OtherArc\\new.exe\" \"%1\"")});
    return v;
}

const std::vector<Sequence>& AllSequences()
{
    static const std::vector<Sequence> sequences = {
        {"UpgradeFromShellIntegrationThenAnotherUserUninstalls", OtherArcOwners(),
         {Earlier(true), Setup(true), UninstallByAnotherUser()}, {}},
        {"UpgradeWithoutShellIntegrationThenAnotherUserUninstalls", OtherArcOwnersWithNewMenus(),
         {Earlier(false), Setup(true), UninstallByAnotherUser()}, {}},
        {"UpgradeWithoutShellIntegrationToShellIntegration", OtherArcOwnersWithNewMenus(),
         {Earlier(false), Setup(true), Uninstall()}, {}},
        {"UpgradeFromShellIntegrationToNone", OtherArcOwners(), {Earlier(true), Setup(false), Uninstall()}, {}},
        {"SecondSetupAfterAnotherProgramsNewMenuValues", OtherArcOwnersWithNewMenus(),
         {Setup(true),
          Writes({{".zip\\ShellNew", "ItemName", REG_SZ, Sz("LaterArc archive")},
                  {".zip\\ShellNew", "IconPath", REG_SZ, Sz("C:\\LaterArc\\later.exe,3")}}),
          Setup(true), Uninstall()},
         {{".zip\\ShellNew", "IconPath", REG_SZ, Sz("C:\\LaterArc\\later.exe,3")}}},
        {"AnotherProgramTakesZipAfterSetup", {},
         {Setup(true), Writes({{".zip", "", REG_SZ, Sz("LaterArc.Zip")}}), Uninstall()},
         {{".zip", "", REG_SZ, Sz("LaterArc.Zip")}}},
        {"AnotherUserUninstalls", OtherArcOwnersWithNewMenus(), {Setup(true), UninstallByAnotherUser()}, {}},
        {"ValuesBesideTheRecordsStay",
         {{"Software\\Quonzel\\Associations", "Note", REG_SZ, Sz("kept by an administrator"), LM},
          {"Software\\Quonzel\\Associations\\Notes", "Owner", REG_DWORD, std::string("\x07\0\0\0", 4), LM}},
         {Setup(true), Uninstall()}, {}},
        {"NewMenuContentAsLargeAsTheRegistryAllows",
         {{".zip", "", REG_SZ, Sz("OtherArc.Zip")},
          {".zip\\ShellNew", "Data", REG_BINARY, Long('\x5a', 70 * 1024)},
          {".zip\\ShellNew", "ValueNameLongerThanTwoHundredFiftyFive", REG_SZ, Sz("short")},
          {".zip\\ShellNew\\SubkeyNamedNearTheLimit", "Config", REG_SZ, Sz("deep")}},
         {Setup(true), Uninstall()}, {}},
    };
    return sequences;
}

// Names the registry allows and no fixed 256-byte buffer holds.
void LengthenNames(std::vector<Value>& values)
{
    static const std::string valueName = Long('v', 300);
    static const std::string subkey = std::string(".zip\\ShellNew\\") + Long('s', 255);
    for (Value& v : values) {
        if (v.name && std::string(v.name) == "ValueNameLongerThanTwoHundredFiftyFive") v.name = valueName.c_str();
        if (std::string(v.key) == ".zip\\ShellNew\\SubkeyNamedNearTheLimit") v.key = subkey.c_str();
    }
}



// The per-user folders the shell reads for links, in both of its keys.
const char* const kFolderKeys[] = {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                                   "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"};
const char* const kLinkFolders[] = {"Desktop", "Start Menu", "Programs"};
struct UserFolders {
    std::vector<std::pair<std::string, wintest::RegValue>> values;  // "key|name" and what it held
};

void WriteRaw(const std::string& key, const std::string& name, const wintest::RegValue& v)
{
    HKEY k = CreatePath(CU, key);
    ASSERT_TRUE(k != NULL) << key;
    if (v.exists)
        EXPECT_EQ(RegSetValueExA(k, name.c_str(), 0, v.type, (const BYTE*)v.data.data(), (DWORD)v.data.size()), 0);
    else
        RegDeleteValueA(k, name.c_str());
    RegCloseKey(k);
}

UserFolders SwitchUserFolders(const std::string& profile)
{
    UserFolders saved;
    for (const char* key : kFolderKeys) {
        for (const char* name : kLinkFolders) {
            saved.values.push_back({std::string(key) + "|" + name, wintest::ReadValue(CU, key, name)});
            const std::string folder = profile + "\\" + name;
            CreateDirectoryA(folder.c_str(), NULL);
            wintest::RegValue other;
            other.exists = true;
            other.type = REG_SZ;
            other.data = Sz(folder.c_str());
            WriteRaw(key, name, other);
        }
    }
    return saved;
}

void RestoreUserFolders(const UserFolders& saved)
{
    for (const auto& entry : saved.values) {
        size_t bar = entry.first.find('|');
        WriteRaw(entry.first.substr(0, bar), entry.first.substr(bar + 1), entry.second);
    }
}

class Sequences : public CleanCase<size_t> {};

TEST_P(Sequences, EndWithEveryOtherProgramsRegistrationAsBeforeTheFirstSetup)
{
    const Sequence& sequence = AllSequences()[GetParam()];
    std::vector<Value> before = sequence.before;
    std::vector<Value> kept = sequence.kept;
    LengthenNames(before);

    // The oracle: what other programs wrote, with what they keep, alone.
    for (const Value& v : before) Write(v);
    for (const Value& v : kept) Write(v);
    const std::string expected = installation::WithoutKnownLeftovers(installation::RegistrySnapshot());
    ClearState();
    for (const Value& v : before) Write(v);

    install = installation::MakeInstallation(std::string("seq-") + std::to_string(GetParam()),
                                             "Quonzel.exe\r\nuninstall.exe\r\nUninstall.lst\r\n");
    for (const Action& action : sequence.actions) {
        switch (action.run) {
        case Run::Earlier:
            earlier::RunEarlierVersion(install, action.flag);
            break;
        case Run::Setup:
            wintest::WriteDword(CU, "Software\\Quonzel\\Setup", "ShellExt", action.flag ? 1 : 0);
            wintest::WriteDword(CU, "Software\\Quonzel\\Setup\\Links", "Desktop", 1);
            wintest::WriteDword(CU, "Software\\Quonzel\\Setup\\Links", "StartMenu", 1);
            ASSERT_EQ(installation::RunSilentSetup(install), 0);
            ASSERT_EQ(wintest::ReadString(CR, ".rev", ""), "Quonzel.REV") << "setup ran";
            ASSERT_TRUE(installation::AnyExists(installation::ProductLinks())) << "setup made its links";
            break;
        case Run::Write:
            for (const Value& v : action.values) Write(v);
            break;
        case Run::Uninstall: {
            if (!action.flag) {
                ASSERT_TRUE(installation::RunSilentUninstall(install));
                break;
            }
            // Another user: a hive without the product's per-user key, and
            // per-user folders of its own; the installing user's come back after.
            wintest::DeleteTree(CU, "Software\\Quonzel");
            const std::string profile = install.root + "\\Other Profile";
            ASSERT_TRUE(CreateDirectoryA(profile.c_str(), NULL));
            UserFolders installingUser = SwitchUserFolders(profile);
            bool ended = installation::RunSilentUninstall(install);
            RestoreUserFolders(installingUser);
            ASSERT_TRUE(ended);
            break;
        }
        }
    }

    const std::string after = installation::WithoutKnownLeftovers(installation::RegistrySnapshot());
    EXPECT_EQ(installation::SnapshotDifference(expected, after), "");
    std::string left;
    for (const std::string& link : installation::ProductLinks())
        if (wintest::FileExists(link)) {
            left += link + "\n";
            WIN32_FIND_DATAA fd;
            HANDLE h = FindFirstFileA((link + "\\*.lnk").c_str(), &fd);
            if (h != INVALID_HANDLE_VALUE) {
                do left += std::string("  ") + fd.cFileName + "\n";
                while (FindNextFileA(h, &fd));
                FindClose(h);
            }
        }
    EXPECT_EQ(left, "") << "links and groups of setup's that stay";
    installation::ExpectRemovedBesidesScriptWork(install);
}

std::string SequenceName(const ::testing::TestParamInfo<size_t>& info) { return AllSequences()[info.param].name; }

INSTANTIATE_TEST_SUITE_P(RunsAsPeopleLive, Sequences, ::testing::Range<size_t>(0, AllSequences().size()), SequenceName);

}  // namespace
