// Key mapping and value access against Wine's real registry. Each test maps
// HKCU, HKCR and HKLM onto scratch keys of its own (ScratchRoots).
#include <gtest/gtest.h>
#include <winternl.h>
#include <string.h>

#include <memory>

#include "registry/registry.h"
#include "tests/support/scratch.h"
#include "tests/support/wintest.h"

using scratch::ScratchRoots;
using scratch::LockedKey;

namespace {

const HKEY kRoots[] = {HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE};

std::string Map(HKEY root, const std::string& name, bool* ok = nullptr)
{
    char dst[256];
    memset(dst, '#', sizeof dst);
    dst[255] = 0;
    bool mapped = MapKeyName(root, name.c_str(), dst, sizeof dst);
    if (ok) *ok = mapped;
    return dst;
}

std::string Bytes(const char* s, size_t n) { return std::string(s, n); }
using wintest::DwordBytes;

// All three scratch roots as text: keys, values, types and bytes.
std::string DumpRoots(const ScratchRoots& s)
{
    std::string out;
    for (HKEY root : kRoots) out += wintest::DumpTree(s.Handle(root), "") + "----\n";
    return out;
}


// The access a handle was granted, as the object manager reports it.
DWORD GrantedAccess(HKEY key)
{
    typedef NTSTATUS(NTAPI * QueryObject)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);
    QueryObject query = (QueryObject)(void*)GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject");
    if (!query) return 0xFFFFFFFF;
    PUBLIC_OBJECT_BASIC_INFORMATION info;
    memset(&info, 0, sizeof info);
    if (query(key, ObjectBasicInformation, &info, sizeof info, NULL) != 0) return 0xFFFFFFFF;
    return info.GrantedAccess;
}

class RegistryAccess : public ::testing::Test {
protected:
    ScratchRoots scratch{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

}  // namespace

// ---- MapKeyName ----

TEST(MapKeyName, MapsPerUserNamesIntoTheProductKey)
{
    struct Case {
        HKEY root;
        const char* name;
        const char* mapped;
    } cases[] = {
        {HKEY_CURRENT_USER, "", "Software\\Quonzel"},
        {HKEY_CURRENT_USER, "Setup\\MenuItems", "Software\\Quonzel\\Setup\\MenuItems"},
        {HKEY_CURRENT_USER, "\\Software\\Other", "Software\\Other"},
        {HKEY_CURRENT_USER, "\\", ""},
        {HKEY_CLASSES_ROOT, ".zip", ".zip"},
        {HKEY_CLASSES_ROOT, "\\.zip", "\\.zip"},
        {HKEY_CLASSES_ROOT, "", ""},
        {HKEY_LOCAL_MACHINE, "Software\\Quonzel", "Software\\Quonzel"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(Map(c.root, c.name, &ok), c.mapped) << c.name;
        EXPECT_TRUE(ok) << c.name;
    }
}

TEST(MapKeyName, Accepts236CharactersAndRefuses237ForEveryRoot)
{
    for (HKEY root : kRoots) {
        for (bool backslash : {false, true}) {
            std::string fits = (backslash ? "\\" : "") + std::string(backslash ? 235 : 236, 'k');
            std::string tooLong = fits + "k";
            bool ok = false;
            std::string mapped = Map(root, fits, &ok);
            EXPECT_TRUE(ok);
            if (root == HKEY_CURRENT_USER)
                EXPECT_EQ(mapped, backslash ? fits.substr(1) : "Software\\Quonzel\\" + fits);
            else
                EXPECT_EQ(mapped, fits);
            mapped = Map(root, tooLong, &ok);
            EXPECT_FALSE(ok);
            EXPECT_EQ(mapped, std::string(255, '#')) << "destination must stay untouched";
        }
    }
}

TEST(MapKeyName, RefusesVeryLongNamesAndSmallBuffersWithoutWriting)
{
    std::string huge(10000, 'x');
    EXPECT_EQ(Map(HKEY_CURRENT_USER, huge), std::string(255, '#'));
    char small[24];
    memset(small, '#', sizeof small);
    // size 24 leaves room for 4 characters only.
    EXPECT_TRUE(MapKeyName(HKEY_CLASSES_ROOT, ".zip", small, sizeof small));
    EXPECT_STREQ(small, ".zip");
    EXPECT_FALSE(MapKeyName(HKEY_CLASSES_ROOT, ".zipx", small, sizeof small));
    char tiny[8];
    memset(tiny, '#', sizeof tiny);
    EXPECT_FALSE(MapKeyName(HKEY_CLASSES_ROOT, "", tiny, sizeof tiny));
    EXPECT_EQ(tiny[0], '#');
}

// ---- writers and readers ----

TEST_F(RegistryAccess, WritersStoreTypesAndBytesUnderTheMappedKey)
{
    EXPECT_EQ(SetRegString(HKEY_CURRENT_USER, "Setup", "Str", "abc"), 0);
    EXPECT_EQ(SetProductDword("Setup\\Links", "Desktop", 0x01020304), 0);
    EXPECT_EQ(SetRegBinary(HKEY_CLASSES_ROOT, ".kvx", "Bin", "\x01\x00\x02", 3), 0);
    EXPECT_EQ(SetProductString("", "Root", ""), 0);
    EXPECT_EQ(SetRegDword(HKEY_LOCAL_MACHINE, "Software\\Quonzel", "N", 7), 0);

    const struct {
        HKEY root;
        const char* key;
        const char* name;
        DWORD type;
        std::string data;
    } stored[] = {
        {HKEY_CURRENT_USER, "Software\\Quonzel\\Setup", "Str", REG_SZ, Bytes("abc", 4)},
        {HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\Links", "Desktop", REG_DWORD, Bytes("\x04\x03\x02\x01", 4)},
        {HKEY_CLASSES_ROOT, ".kvx", "Bin", REG_BINARY, Bytes("\x01\x00\x02", 3)},
        {HKEY_CURRENT_USER, "Software\\Quonzel", "Root", REG_SZ, Bytes("", 1)},
        {HKEY_LOCAL_MACHINE, "Software\\Quonzel", "N", REG_DWORD, DwordBytes(7)},
    };
    for (const auto& e : stored) {
        SCOPED_TRACE(std::string(e.key) + " " + e.name);
        wintest::RegValue v = wintest::ReadValue(e.root, e.key, e.name);
        EXPECT_TRUE(v.exists);
        EXPECT_EQ(v.type, e.type);
        EXPECT_EQ(v.data, e.data);
    }
    // The HKLM name is not mapped into the product key.
    EXPECT_FALSE(wintest::KeyExists(HKEY_LOCAL_MACHINE, "Software\\Quonzel\\Software\\Quonzel"));
    // An absolute per-user name bypasses the product key.
    EXPECT_EQ(SetRegString(HKEY_CURRENT_USER, "\\Software\\Other", "", "x"), 0);
    EXPECT_EQ(wintest::ReadString(HKEY_CURRENT_USER, "Software\\Other", ""), "x");
}

TEST_F(RegistryAccess, CreateKeyForWriteReportsItsCodeAndOpensWithKeyWrite)
{
    LONG error = 12345;
    HKEY k = CreateKeyForWrite(HKEY_CURRENT_USER, "Setup\\New", &error);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(error, 0);
    // The 9x family knows no access rights: Wine grants everything there.
    if (!wintest::Is9xUnderTest()) EXPECT_EQ(GrantedAccess(k), (DWORD)KEY_WRITE);
    EXPECT_TRUE(CloseKey(k));
    EXPECT_TRUE(wintest::KeyExists(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\New"));

    k = OpenKeyForRead(HKEY_CURRENT_USER, "Setup\\New");
    ASSERT_NE(k, nullptr);
    if (!wintest::Is9xUnderTest()) EXPECT_EQ(GrantedAccess(k), (DWORD)(KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS));
    EXPECT_TRUE(CloseKey(k));
    EXPECT_EQ(OpenKeyForRead(HKEY_CURRENT_USER, "Setup\\Missing"), nullptr);
    EXPECT_FALSE(wintest::KeyExists(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\Missing"));
}

TEST(CloseKey, WithNoKeyReturnsFalse)
{
    EXPECT_FALSE(CloseKey(NULL));
}

TEST_F(RegistryAccess, GetRegStringGivesTheDefaultWhenTheValueCannotBeRead)
{
    const std::string key = "Software\\Quonzel\\Read";
    wintest::WriteString(HKEY_CURRENT_USER, key, "abc", "abc");
    wintest::WriteString(HKEY_CURRENT_USER, key, "empty", "");
    {
        HKEY k;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE, &k), 0);
        RegSetValueExA(k, "zero", 0, REG_SZ, (const BYTE*)"", 0);
        RegSetValueExA(k, "bin4", 0, REG_BINARY, (const BYTE*)"abcd", 4);
        RegCloseKey(k);
    }
    struct Case {
        const char* key;
        const char* value;
        DWORD size;
        bool read;
        const char* result;
    } cases[] = {
        {"Read", "abc", 80, true, "abc"},
        {"Read", "abc", 4, true, "abc"},      // fits exactly with its terminator
        {"Read", "abc", 3, false, "de"},      // does not fit
        {"Read", "missing", 80, false, "def"},
        {"Missing", "abc", 80, false, "def"},
        // zero bytes; the 9x family reports such a value as one zero byte
        {"Read", "zero", 80, wintest::Is9xUnderTest(), wintest::Is9xUnderTest() ? "" : "def"},
        {"Read", "empty", 80, true, ""},      // the terminator only
        {"Read", "bin4", 8, true, "abcd"},    // no terminator stored: one is added
        {"Read", "bin4", 4, false, "def"},    // and then it does not fit
    };
    for (const Case& c : cases) {
        char dst[96];
        memset(dst, '#', sizeof dst);
        bool read = GetRegString(HKEY_CURRENT_USER, c.key, c.value, dst, "def", c.size);
        EXPECT_EQ(read, c.read) << c.value << " size " << c.size;
        EXPECT_STREQ(dst, c.result) << c.value << " size " << c.size;
        EXPECT_EQ(dst[c.size], '#') << "wrote past the destination";
    }
    char dst[8];
    EXPECT_TRUE(GetProductString("Read", "abc", dst, "", sizeof dst));
    EXPECT_STREQ(dst, "abc");
}

TEST_F(RegistryAccess, GetRegStringCutsALongDefaultAndLongValuesNeverOverflow)
{
    std::string big(10000, 'v');
    EXPECT_EQ(SetProductString("Long", "Big", big.c_str()), 0);
    EXPECT_EQ(wintest::ReadValue(HKEY_CURRENT_USER, "Software\\Quonzel\\Long", "Big").data.size(), 10001u);
    char dst[257];
    memset(dst, '#', sizeof dst);
    EXPECT_FALSE(GetProductString("Long", "Big", dst, big.c_str(), 256));
    EXPECT_EQ(std::string(dst), std::string(255, 'v'));
    EXPECT_EQ(dst[256], '#');

    std::vector<char> large(10002, '#');
    EXPECT_TRUE(GetProductString("Long", "Big", large.data(), "", 10001));
    EXPECT_EQ(std::string(large.data()), big);
    EXPECT_EQ(large[10001], '#');

    // A long value name is passed through to the registry as it is.
    std::string longName(10000, 'n');
    EXPECT_EQ(SetProductString("Long", longName.c_str(), "x"), 0);
    char small[4];
    EXPECT_TRUE(GetProductString("Long", longName.c_str(), small, "", sizeof small));
    EXPECT_STREQ(small, "x");
    DeleteRegValue(HKEY_CURRENT_USER, "Long", longName.c_str());
    EXPECT_FALSE(GetProductString("Long", longName.c_str(), small, "d", sizeof small));
}

TEST_F(RegistryAccess, GetProductDwordGivesStoredValuesAndDefaults)
{
    EXPECT_EQ(SetProductDword("Setup", "Zero", 0), 0);
    EXPECT_EQ(SetProductDword("Setup", "Seven", 7), 0);
    EXPECT_EQ(SetRegBinary(HKEY_CURRENT_USER, "Setup", "Eight", "\1\0\0\0\0\0\0\0", 8), 0);
    EXPECT_EQ(SetRegBinary(HKEY_CURRENT_USER, "Setup", "Empty", "", 0), 0);
    EXPECT_EQ(GetProductDword("Setup", "Zero", 5), 0u);
    EXPECT_EQ(GetProductDword("Setup", "Seven", 5), 7u);
    EXPECT_EQ(GetProductDword("Setup", "Missing", 5), 5u);
    EXPECT_EQ(GetProductDword("Nowhere", "Zero", 5), 5u);
    EXPECT_EQ(GetProductDword("Setup", "Eight", 5), 5u);
    EXPECT_EQ(GetProductDword("Setup", "Empty", 5), 5u);

    DWORD out = 99;
    EXPECT_TRUE(GetRegDword(HKEY_CURRENT_USER, "Setup", "Zero", &out, 5));
    EXPECT_EQ(out, 0u);
    out = 99;
    EXPECT_FALSE(GetRegDword(HKEY_CURRENT_USER, "Setup", "Eight", &out, 5));
    EXPECT_EQ(out, 5u);
}

TEST_F(RegistryAccess, DeletersRemoveOneKeyOrOneValue)
{
    wintest::WriteString(HKEY_CURRENT_USER, "Software\\Quonzel\\A\\B", "v", "1");
    wintest::WriteString(HKEY_CURRENT_USER, "Software\\Quonzel\\A", "v", "1");
    wintest::WriteString(HKEY_CURRENT_USER, "Software\\Quonzel\\A", "w", "1");
    DeleteProductSubkey("A");  // has a subkey: stays on NT, goes on 9x
    bool nt = (GetVersion() & 0x80000000) == 0;
    EXPECT_EQ(wintest::KeyExists(HKEY_CURRENT_USER, "Software\\Quonzel\\A"), nt);
    if (nt) {
        DeleteRegValue(HKEY_CURRENT_USER, "A", "v");
        EXPECT_FALSE(wintest::ReadValue(HKEY_CURRENT_USER, "Software\\Quonzel\\A", "v").exists);
        EXPECT_TRUE(wintest::ReadValue(HKEY_CURRENT_USER, "Software\\Quonzel\\A", "w").exists);
        DeleteRegValue(HKEY_CURRENT_USER, "A", "missing");
        DeleteRegValue(HKEY_CURRENT_USER, "Missing", "w");
        EXPECT_TRUE(wintest::ReadValue(HKEY_CURRENT_USER, "Software\\Quonzel\\A", "w").exists);
        DeleteRegKey(HKEY_CURRENT_USER, "A\\B");
        EXPECT_FALSE(wintest::KeyExists(HKEY_CURRENT_USER, "Software\\Quonzel\\A\\B"));
        DeleteRegKey(HKEY_CURRENT_USER, "A");
        EXPECT_FALSE(wintest::KeyExists(HKEY_CURRENT_USER, "Software\\Quonzel\\A"));
    }
    // An empty name under a root other than HKCU would be the root itself.
    wintest::WriteString(HKEY_CLASSES_ROOT, ".kvx", "", "Quonzel");
    DeleteRegKey(HKEY_CLASSES_ROOT, "");
    EXPECT_TRUE(wintest::KeyExists(HKEY_CLASSES_ROOT, ".kvx"));
    DeleteRegKey(HKEY_CLASSES_ROOT, ".kvx");
    EXPECT_FALSE(wintest::KeyExists(HKEY_CLASSES_ROOT, ".kvx"));
}

TEST_F(RegistryAccess, RegKeyExistsOpensForQueryingOnly)
{
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, ""));
    wintest::WriteString(HKEY_CURRENT_USER, "Software\\Quonzel", "v", "1");
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, ""));
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, "\\Software"));
    EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, ".missing"));
    if (wintest::Is9xUnderTest()) GTEST_SKIP() << "the 9x family has no key security";
    // A key that allows querying values but not listing subkeys: exists for
    // RegKeyExists (access 1) although OpenKeyForRead (access 9) is refused.
    LockedKey queryOnly(HKEY_CURRENT_USER, "Software\\Quonzel\\QueryOnly", KEY_QUERY_VALUE);
    ASSERT_TRUE(queryOnly.ok());
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, "QueryOnly"));
    EXPECT_EQ(OpenKeyForRead(HKEY_CURRENT_USER, "QueryOnly"), nullptr);
    LockedKey noAccess(HKEY_CURRENT_USER, "Software\\Quonzel\\NoAccess", KEY_ENUMERATE_SUB_KEYS);
    ASSERT_TRUE(noAccess.ok());
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, "NoAccess"));
}

TEST_F(RegistryAccess, DeletersAndTheTreeWalkAskForExactlyTheirAccess)
{
    if (wintest::Is9xUnderTest()) GTEST_SKIP() << "the 9x family has no key security";
    wintest::WriteString(HKEY_CURRENT_USER, "Software\\Quonzel\\SetOnly", "v", "1");
    wintest::WriteString(HKEY_CURRENT_USER, "Software\\Quonzel\\Write", "v", "1");
    wintest::WriteString(HKEY_CURRENT_USER, "Software\\Quonzel\\Tree\\Read\\Leaf", "v", "1");
    {
        // DeleteRegValue opens with KEY_WRITE: setting values alone is not enough.
        LockedKey setOnly(HKEY_CURRENT_USER, "Software\\Quonzel\\SetOnly", KEY_SET_VALUE);
        LockedKey write(HKEY_CURRENT_USER, "Software\\Quonzel\\Write", KEY_WRITE);
        // The tree walk lists subkeys with KEY_READ.
        LockedKey read(HKEY_CURRENT_USER, "Software\\Quonzel\\Tree\\Read", KEY_READ);
        ASSERT_TRUE(setOnly.ok() && write.ok() && read.ok());
        DeleteRegValue(HKEY_CURRENT_USER, "SetOnly", "v");
        DeleteRegValue(HKEY_CURRENT_USER, "Write", "v");
        EXPECT_EQ(SetProductString("Write", "w", "abc"), 0);
        DeleteRegTree(HKEY_CURRENT_USER, "Tree");
    }
    EXPECT_TRUE(wintest::ReadValue(HKEY_CURRENT_USER, "Software\\Quonzel\\SetOnly", "v").exists);
    EXPECT_FALSE(wintest::ReadValue(HKEY_CURRENT_USER, "Software\\Quonzel\\Write", "v").exists);
    EXPECT_EQ(wintest::ReadString(HKEY_CURRENT_USER, "Software\\Quonzel\\Write", "w"), "abc");
    EXPECT_FALSE(wintest::KeyExists(HKEY_CURRENT_USER, "Software\\Quonzel\\Tree"));
}

// ---- values and the emptied key through one handle ----

// DeleteRegValuesAndKeyIfEmpty asks for both jobs' rights in one open; a
// key that grants only some of them still gets what each job alone may do.
TEST_F(RegistryAccess, ValuesThenTheEmptiedKeyGoAsFarAsTheKeysRightsAllow)
{
    struct Case {
        const char* name;
        DWORD allowed;  // 0: the key keeps its own security
        bool otherValue;
        bool valueGone;
        bool keyGone;
    };
    const Case cases[] = {
        {"the listed values only", 0, false, true, true},
        {"a value of another program", 0, true, true, false},
        {"values and key, no listing of subkeys", KEY_WRITE | KEY_QUERY_VALUE | DELETE, false, true, true},
        {"no querying: the emptiness is unknown", KEY_WRITE | DELETE, false, true, false},
        {"no writing", KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | DELETE, false, false, false},
    };
    const char* const listed[] = {"v", "Missing"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.allowed && wintest::Is9xUnderTest()) continue;  // the 9x family has no key security
        const std::string real = "Software\\Quonzel\\K";
        wintest::WriteString(HKEY_CURRENT_USER, real, "v", "1");
        if (c.otherValue) wintest::WriteString(HKEY_CURRENT_USER, real, "w", "kept");
        std::unique_ptr<LockedKey> lock;
        if (c.allowed) {
            lock.reset(new LockedKey(HKEY_CURRENT_USER, real, c.allowed));
            ASSERT_TRUE(lock->ok());
        }
        DeleteRegValuesAndKeyIfEmpty(HKEY_CURRENT_USER, "K", listed, 2);
        lock.reset();
        EXPECT_EQ(wintest::KeyExists(HKEY_CURRENT_USER, real), !c.keyGone);
        if (!c.keyGone) {
            EXPECT_EQ(wintest::ReadValue(HKEY_CURRENT_USER, real, "v").exists, !c.valueGone);
            if (c.otherValue) EXPECT_EQ(wintest::ReadString(HKEY_CURRENT_USER, real, "w"), "kept");
        }
        wintest::DeleteTree(HKEY_CURRENT_USER, real);
    }
    // A missing key is not made.
    DeleteRegValuesAndKeyIfEmpty(HKEY_CURRENT_USER, "Missing", listed, 2);
    EXPECT_FALSE(wintest::KeyExists(HKEY_CURRENT_USER, "Software\\Quonzel\\Missing"));
}

// ---- names that do not fit ----

TEST_F(RegistryAccess, RefusedNamesWriteNothingReadDefaultsAndDeleteNothing)
{
    const std::string longName(237, 'k');
    // The keys really exist, so only the name rule can make the operations fail.
    wintest::WriteString(HKEY_CURRENT_USER, "Software\\Quonzel\\" + longName, "v", "stored");
    wintest::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\" + longName, "d", 3);
    wintest::WriteString(HKEY_CLASSES_ROOT, longName, "v", "stored");
    wintest::WriteString(HKEY_LOCAL_MACHINE, longName, "v", "stored");
    const std::string before = DumpRoots(scratch);

    for (HKEY root : kRoots) {
        for (const std::string& name : {longName, "\\" + longName.substr(1), std::string(10000, 'k')}) {
            const char* n = name.c_str();
            LONG error = 0;
            EXPECT_EQ(CreateKeyForWrite(root, n, &error), nullptr);
            EXPECT_EQ(error, ERROR_INVALID_NAME);
            EXPECT_EQ(SetRegString(root, n, "v", "new"), ERROR_INVALID_NAME);
            EXPECT_EQ(SetRegDword(root, n, "d", 1), ERROR_INVALID_NAME);
            EXPECT_EQ(SetRegBinary(root, n, "b", "x", 1), ERROR_INVALID_NAME);
            EXPECT_EQ(OpenKeyForRead(root, n), nullptr);
            char dst[16];
            EXPECT_FALSE(GetRegString(root, n, "v", dst, "def", sizeof dst));
            EXPECT_STREQ(dst, "def");
            DWORD d = 0;
            EXPECT_FALSE(GetRegDword(root, n, "d", &d, 9));
            EXPECT_EQ(d, 9u);
            EXPECT_FALSE(RegKeyExists(root, n));
            DeleteRegValue(root, n, "v");
            DeleteRegKey(root, n);
            DeleteRegTree(root, n);
        }
    }
    EXPECT_EQ(SetProductString(longName.c_str(), "v", "new"), ERROR_INVALID_NAME);
    EXPECT_EQ(SetProductDword(longName.c_str(), "d", 1), ERROR_INVALID_NAME);
    EXPECT_EQ(GetProductDword(longName.c_str(), "d", 9), 9u);
    DeleteProductSubkey(longName.c_str());
    EXPECT_EQ(DumpRoots(scratch), before);
    EXPECT_NE(before.find("\\" + longName + "]"), std::string::npos);
}

// ---- a root the process may read but not write ----

// Wine checks a key's own security when it is opened, but not the parent's
// rights when a new subkey is created: a read-only handle put in place of a
// root does not make writes fail. A DACL on the key itself does.
TEST_F(RegistryAccess, WineRefusesWritesOnlyThroughTheKeysOwnSecurity)
{
    if (wintest::Is9xUnderTest()) GTEST_SKIP() << "the 9x family has no key security";
    HKEY readOnly;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_READ, &readOnly), 0);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, readOnly);
    EXPECT_EQ(SetRegString(HKEY_LOCAL_MACHINE, "Sub", "v", "x"), 0);
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, NULL);
    RegCloseKey(readOnly);

    LockedKey locked(HKEY_CURRENT_USER, scratch.RealPath(HKEY_LOCAL_MACHINE) + "\\Locked", KEY_READ);
    ASSERT_TRUE(locked.ok());
    HKEY k;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (scratch.RealPath(HKEY_LOCAL_MACHINE) + "\\Locked").c_str(), 0,
                            KEY_WRITE, &k),
              ERROR_ACCESS_DENIED);
}

TEST_F(RegistryAccess, WritersPassAccessDeniedThroughAndReadersStillRead)
{
    if (wintest::Is9xUnderTest()) GTEST_SKIP() << "the 9x family has no key security";
    // The product key and a machine-wide key that the process may only read.
    wintest::WriteString(HKEY_CURRENT_USER, "Software\\Quonzel", "v", "kept");
    wintest::WriteString(HKEY_LOCAL_MACHINE, "Software\\Classes\\.kvx", "", "Other");
    LockedKey product(HKEY_CURRENT_USER, "Software\\Quonzel", KEY_READ);
    LockedKey machine(HKEY_LOCAL_MACHINE, "Software\\Classes\\.kvx", KEY_READ);
    ASSERT_TRUE(product.ok());
    ASSERT_TRUE(machine.ok());

    EXPECT_EQ(SetProductString("", "v", "new"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetProductDword("", "d", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetRegString(HKEY_LOCAL_MACHINE, "Software\\Classes\\.kvx", "", "Quonzel"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetRegDword(HKEY_LOCAL_MACHINE, "Software\\Classes\\.kvx", "d", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetRegBinary(HKEY_LOCAL_MACHINE, "Software\\Classes\\.kvx", "b", "x", 1), ERROR_ACCESS_DENIED);
    LONG error = 0;
    EXPECT_EQ(CreateKeyForWrite(HKEY_LOCAL_MACHINE, "Software\\Classes\\.kvx", &error), nullptr);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);

    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, ""));
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\.kvx"));
    char dst[16];
    EXPECT_TRUE(GetProductString("", "v", dst, "", sizeof dst));
    EXPECT_STREQ(dst, "kept");
    EXPECT_TRUE(GetRegString(HKEY_LOCAL_MACHINE, "Software\\Classes\\.kvx", "", dst, "", sizeof dst));
    EXPECT_STREQ(dst, "Other");

    // DeleteRegValue needs the write access that is denied.
    DeleteRegValue(HKEY_CURRENT_USER, "", "v");
    DeleteRegValue(HKEY_LOCAL_MACHINE, "Software\\Classes\\.kvx", "");
    EXPECT_EQ(wintest::ReadString(HKEY_CURRENT_USER, "Software\\Quonzel", "v"), "kept");
    EXPECT_EQ(wintest::ReadString(HKEY_LOCAL_MACHINE, "Software\\Classes\\.kvx", ""), "Other");
}

// ---- the 64-bit view of the writers ----

class Wow64Writes : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (wintest::ArchUnderTest() != "win64") GTEST_SKIP() << "a 32-bit Windows has no 64-bit registry view";
        if (wintest::Is9xUnderTest()) GTEST_SKIP() << "the 9x family has no 64-bit registry view";
        Clean();
    }
    void TearDown() override
    {
        SetWow64Writes(false);
        if (wintest::ArchUnderTest() == "win64" && !wintest::Is9xUnderTest()) Clean();
    }
    static void Clean()
    {
        wintest::DeleteTree(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_64KEY);
        wintest::DeleteTree(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_32KEY);
    }
    static constexpr const char* kKey = "Software\\QzWow64Test";
};

TEST_F(Wow64Writes, WritesLandInThe64BitViewWhileTheFlagIsOn)
{
    SetWow64Writes(true);
    EXPECT_EQ(SetRegString(HKEY_LOCAL_MACHINE, kKey, "s", "abc"), 0);
    EXPECT_EQ(SetRegDword(HKEY_LOCAL_MACHINE, kKey, "d", 2), 0);
    LONG error = 1;
    HKEY k = CreateKeyForWrite(HKEY_LOCAL_MACHINE, kKey, &error);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(CloseKey(k));

    wintest::RegValue v = wintest::ReadValue(HKEY_LOCAL_MACHINE, kKey, "s", KEY_WOW64_64KEY);
    EXPECT_TRUE(v.exists);
    EXPECT_EQ(v.type, (DWORD)REG_SZ);
    EXPECT_EQ(v.data, Bytes("abc", 4));
    EXPECT_EQ(wintest::ReadValue(HKEY_LOCAL_MACHINE, kKey, "d", KEY_WOW64_64KEY).data, DwordBytes(2));
    EXPECT_FALSE(wintest::KeyExists(HKEY_LOCAL_MACHINE, kKey));
    EXPECT_FALSE(wintest::KeyExists(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_32KEY));

    // Readers, the existence test and the deleters keep to the process's own view.
    char dst[8];
    EXPECT_FALSE(GetRegString(HKEY_LOCAL_MACHINE, kKey, "s", dst, "def", sizeof dst));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kKey));
    EXPECT_EQ(OpenKeyForRead(HKEY_LOCAL_MACHINE, kKey), nullptr);
    DeleteRegValue(HKEY_LOCAL_MACHINE, kKey, "s");
    DeleteRegKey(HKEY_LOCAL_MACHINE, kKey);
    DeleteRegTree(HKEY_LOCAL_MACHINE, kKey);
    EXPECT_TRUE(wintest::ReadValue(HKEY_LOCAL_MACHINE, kKey, "s", KEY_WOW64_64KEY).exists);

    // Off again: writes go to the 32-bit view.
    SetWow64Writes(false);
    EXPECT_EQ(SetRegString(HKEY_LOCAL_MACHINE, kKey, "s32", "x"), 0);
    EXPECT_TRUE(wintest::ReadValue(HKEY_LOCAL_MACHINE, kKey, "s32", KEY_WOW64_32KEY).exists);
    EXPECT_FALSE(wintest::ReadValue(HKEY_LOCAL_MACHINE, kKey, "s32", KEY_WOW64_64KEY).exists);
    SetWow64Writes(true);
    DeleteRegValue(HKEY_LOCAL_MACHINE, kKey, "s32");
    EXPECT_FALSE(wintest::ReadValue(HKEY_LOCAL_MACHINE, kKey, "s32", KEY_WOW64_32KEY).exists);
    DeleteRegTree(HKEY_LOCAL_MACHINE, kKey);
    EXPECT_FALSE(wintest::KeyExists(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_32KEY));
    EXPECT_TRUE(wintest::KeyExists(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_64KEY));
}
