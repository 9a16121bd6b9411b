// Taking archive extensions over with a backup record, and giving them back.
// Runs from a copy in "C:\Program Files\Quonzel Test" (see main below).
#include <windows.h>
#include <shellapi.h>
#include <gtest/gtest.h>

#include "integration/integration.h"
#include "integration/private.h"
#include "tests/support/assoc.h"
#include "tests/support/installedcopy.h"
#include "tests/support/scratch.h"
#include "util/helpers.h"

using scratch::LockedKey;

using namespace assoc;

// Type numbers for Options, listed together with flags such as kFlagShellIntegration. They have to
// match the product's own numbering. One type can cover more than one extension: kKvx also brings
// the numbered volume extensions.
enum { kKvx = 0, kZip = 1, kArj = 3, kLzh = 4, kAce = 5, kGzip = 8 };
static const HKEY CR = HKEY_CLASSES_ROOT;
static const HKEY CU = HKEY_CURRENT_USER;
static const HKEY LM = HKEY_LOCAL_MACHINE;

// Where the previous owner of an extension is kept, and its copy of the
// owner's values and New-menu entry.
static std::string Record(const std::string& ext) { return "Software\\Quonzel\\Associations\\" + ext; }
// The default value here is the previous class and the other values are copies under their own
// names. "Exist" stands one level up, on the record itself: 1 when the extension's key was there
// before setup, 0 when setup made it.
static std::string Previous(const std::string& ext) { return Record(ext) + "\\Previous"; }

// Each test works on the real registry views and starts and ends with a reset. A test with several
// cases has to call the reset itself between them, because SetUp runs once per test.
class Associations : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAssociationState();
        // Setup keeps a template file it finds, so one left by an earlier test would be taken for
        // the newly written one.
        DeleteFileA(Template("kvxblank.dat").c_str());
        DeleteFileA(Template("zipblank.dat").c_str());
    }
    // Runs after a failed ASSERT too, so a test that stops halfway does not leave its associations
    // to the next one.
    void TearDown() override { ResetAssociationState(); }
    // The product writes its templates beside the program, so the path depends on the installed
    // copy the tests run from.
    static std::string Template(const char* name) { return installedcopy::ProgramFolder() + "\\" + name; }
    // Another program owns .zip with a content type and an empty New-menu file.
    static void WriteOtherArcZip()
    {
        wintest::WriteString(CR, ".zip", "", "OtherArc.Zip");
        wintest::WriteString(CR, ".zip", "Content Type", "application/x-other-zip");
        wintest::WriteString(CR, ".zip\\ShellNew", "NullFile", "");
    }
};

TEST_F(Associations, TakingOverZipRecordsItsOwnerAndGivingBackRestoresIt)
{
    WriteOtherArcZip();

    SetupOptions setup = Options({kZip, kFlagShellIntegration});
    ApplyAssociations(&setup);

    ExpectString(CR, ".zip", "", "Quonzel.ZIP");
    // The content type belonged to the previous class and must not stay beside the new one. It is
    // gone from here only because the record below holds it.
    ExpectNoValue(CR, ".zip", "Content Type");
    // Comparing the whole list of names also shows that the owner's NullFile is gone. What
    // replaces it depends on the Windows version: the template's bytes, or the path of a file
    // holding them.
    std::vector<std::string> shellNew = ValueNames(CR, ".zip\\ShellNew");
    if (VersionTakesTemplateData())
        EXPECT_EQ(shellNew, std::vector<std::string>({"Data"}));
    else
        EXPECT_EQ(shellNew, std::vector<std::string>({"FileName"}));

    // Kept machine-wide: nothing of it under the per-user product key.
    ExpectValue(LM, Record(".zip"), "Exist", REG_DWORD, DwordBytes(1));
    ExpectString(LM, Previous(".zip"), "", "OtherArc.Zip");
    ExpectString(LM, Previous(".zip"), "Content Type", "application/x-other-zip");
    ExpectString(LM, Previous(".zip") + "\\ShellNew", "NullFile", "");
    EXPECT_FALSE(wintest::KeyExists(CU, "Software\\Quonzel\\Setup\\.zip"));

    // The same function works in both directions: a type that is not chosen but belongs to the
    // product is given back. Empty options therefore act as the uninstall does.
    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);

    ExpectString(CR, ".zip", "", "OtherArc.Zip");
    ExpectString(CR, ".zip", "Content Type", "application/x-other-zip");
    ExpectString(CR, ".zip\\ShellNew", "NullFile", "");
    ExpectNoValue(CR, ".zip\\ShellNew", "FileName");
    // Nothing of the product's template stays with the previous owner.
    EXPECT_EQ(ValueNames(CR, ".zip\\ShellNew"), std::vector<std::string>({"NullFile"}));
    // The record stays for the uninstaller to delete.
    ExpectString(LM, Previous(".zip"), "", "OtherArc.Zip");
}

TEST_F(Associations, ExtensionsThatDidNotExistAreDeletedOnGivingBack)
{
    SetupOptions setup = Options({kKvx, kZip, kAce, kFlagShellIntegration});
    ApplyAssociations(&setup);

    // The volumes have records of their own, and .k00 stands for them here. Exist is 0 and nothing
    // lies under Previous, which later tells giving back to delete the key instead of restoring
    // values.
    for (const char* ext : {".kvx", ".zip", ".ace", ".k00"}) {
        ExpectValue(LM, Record(ext), "Exist", REG_DWORD, DwordBytes(0));
        EXPECT_TRUE(ValueNames(LM, Previous(ext)).empty()) << ext;
        EXPECT_FALSE(wintest::KeyExists(LM, Previous(ext) + "\\ShellNew")) << ext;
    }
    ExpectString(CR, ".ace", "", "Quonzel");
    EXPECT_TRUE(wintest::KeyExists(CR, ".kvx\\ShellNew"));

    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);
    for (const char* ext : {".kvx", ".zip", ".ace"}) EXPECT_FALSE(wintest::KeyExists(CR, ext)) << ext;
    // Runs over all hundred names on either platform family, though setup takes fewer on NT, so a
    // stray volume key would show up too.
    for (int n = 0; n < 100; ++n) EXPECT_FALSE(wintest::KeyExists(CR, Volume(n))) << Volume(n);
}

// What another program added below a key the product made stays, on both
// families (the 9x registry would delete the subkeys with the key).
TEST_F(Associations, GivingBackAKeyWithOtherSubkeysTakesOnlyTheProductsClass)
{
    SetupOptions setup = Options({kAce});
    ApplyAssociations(&setup);
    // The record says that this key did not exist before setup, which would normally mean deleting
    // it whole. The foreign subkey is what has to prevent that.
    wintest::WriteString(CR, ".ace\\OpenWithList\\x.exe", "", "");
    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);
    ASSERT_TRUE(wintest::KeyExists(CR, ".ace"));
    // Only the default value goes. Left in place, it would name a class that the uninstall
    // removes.
    ExpectNoValue(CR, ".ace", "");
    EXPECT_TRUE(wintest::KeyExists(CR, ".ace\\OpenWithList\\x.exe"));
}

TEST_F(Associations, ASecondSetupKeepsTheFirstRecordAndRewritesTheRest)
{
    wintest::WriteString(CR, ".kvx", "", "Other.Kvx");
    wintest::WriteString(CR, ".kvx", "Content Type", "application/x-kvx");
    wintest::WriteString(CR, ".kvx\\ShellNew", "FileName", "C:\\Other\\new.kvx");
    SetupOptions setup = Options({kKvx, kFlagShellIntegration});
    ApplyAssociations(&setup);
    // Kept as a dump of the whole tree, so that the second run may not change, add or drop a value
    // in it. By then the product is the owner: recording again would store its own class as the
    // previous one and lose the real owner.
    std::string record = wintest::DumpTree(LM, Record(".kvx"));
    ExpectString(LM, Previous(".kvx"), "", "Other.Kvx");
    ExpectString(LM, Previous(".kvx") + "\\ShellNew", "FileName", "C:\\Other\\new.kvx");

    // Damage what the product wrote; the second run writes it again.
    wintest::WriteString(CR, ".kvx", "Content Type", "text/plain");
    // One volume stands for the others: a repair run must also bring back volume keys that have
    // gone.
    wintest::DeleteTree(CR, ".k07");
    wintest::DeleteTree(CR, ".kvx\\ShellNew");
    ApplyAssociations(&setup);

    EXPECT_EQ(wintest::DumpTree(LM, Record(".kvx")), record);
    ExpectString(CR, ".kvx", "", "Quonzel");
    ExpectNoValue(CR, ".kvx", "Content Type");
    ExpectString(CR, ".k07", "", "Quonzel");
    // One value on every Windows version, Data or FileName. The owner's old path must not come
    // back beside it.
    EXPECT_EQ(ValueNames(CR, ".kvx\\ShellNew").size(), 1u);
}

// A record from an earlier takeover describes an owner that is gone: after
// another program took the extension back, a new takeover records only it.
TEST_F(Associations, ATakeoverAfterAnotherOwnerCameBackRecordsOnlyThatOwner)
{
    WriteOtherArcZip();
    SetupOptions setup = Options({kZip, kFlagShellIntegration});
    // This first record holds a content type and a NullFile entry, neither of which the next owner
    // has.
    ApplyAssociations(&setup);
    // FooPack takes it, without a content type or a New-menu entry.
    wintest::DeleteTree(CR, ".zip");
    wintest::WriteString(CR, ".zip", "", "FooPack.Zip");
    // Holds just the default value. If the second takeover wrote over the old record without
    // clearing it, giving back would add the first owner's content type and New-menu entry, and
    // the last comparison would fail.
    const std::string before = wintest::DumpTree(CR, ".zip");
    ApplyAssociations(&setup);
    ExpectString(LM, Previous(".zip"), "", "FooPack.Zip");
    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);
    EXPECT_EQ(wintest::DumpTree(CR, ".zip"), before);
}

// An owner's New-menu entry that cannot be read whole could not be given
// back whole: the extension stays with its owner, and so do the volumes.
TEST_F(Associations, AnExtensionWhoseOwnerCannotBeRecordedWholeIsLeftAlone)
{
    struct Case {
        const char* ext;
        int type;
    };
    for (const Case& c : {Case{".zip", kZip}, Case{".kvx", kKvx}}) {
        SCOPED_TRACE(c.ext);
        // Both cases run within one test, so the second needs its own clean start.
        ResetAssociationState();
        const std::string shellNew = std::string(c.ext) + "\\ShellNew";
        wintest::WriteString(CR, c.ext, "", "OtherArc.Any");
        wintest::WriteString(CR, shellNew, "NullFile", "");
        // A subkey below the New-menu entry belongs to what has to be recorded, so one closed
        // subkey is enough to make the entry unreadable as a whole.
        wintest::WriteString(CR, shellNew + "\\Closed", "Keep", "1");
        const std::string before = wintest::DumpTree(CR, c.ext);
        {
            // The inner block ends the lock's lifetime before the tree is dumped again, because
            // the dump has to read this key as well.
            LockedKey closed(CR, shellNew + "\\Closed", KEY_QUERY_VALUE);
            // If the key could still be read, setup would rightly take the extension over and the
            // checks below would say nothing about the refusal.
            ASSERT_TRUE(closed.ok());
            SetupOptions setup = Options({c.type, kFlagShellIntegration});
            ApplyAssociations(&setup);
        }
        EXPECT_EQ(wintest::DumpTree(CR, c.ext), before);
        EXPECT_FALSE(wintest::KeyExists(LM, Record(c.ext)));
        // Matters for the .kvx case: when the native extension is refused, its volumes must not be
        // taken on their own.
        EXPECT_FALSE(wintest::KeyExists(CR, ".k00"));
    }
}

// The product owns .zip and nothing tells what was there before: a repair
// run writes no half record, and giving back takes away what it wrote.
TEST_F(Associations, AnExtensionOwnedWithoutAnyRecordGetsNoHalfRecord)
{
    SetupOptions setup = Options({kZip, kFlagShellIntegration});
    ApplyAssociations(&setup);
    // Leaves the extension with the product's class but without a record. The next setup run finds
    // itself as owner and cannot know who came before.
    wintest::DeleteTree(LM, "Software\\Quonzel");
    ApplyAssociations(&setup);
    EXPECT_FALSE(wintest::KeyExists(LM, Record(".zip")));
    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);
    // With the product's class and New-menu entry taken away nothing is left in the key, so the
    // key goes as well.
    EXPECT_FALSE(wintest::KeyExists(CR, ".zip"));
}

TEST_F(Associations, TypesNotChosenThatAnotherProgramOwnsAreUntouched)
{
    wintest::WriteString(CR, ".kvx", "", "Other.Kvx");
    wintest::WriteString(CR, ".kvx", "Content Type", "application/x-kvx");
    wintest::WriteString(CR, ".kvx\\ShellNew", "NullFile", "");
    // Every seventh volume, from .k00 to .k98, gives fifteen foreign keys on both sides of the NT
    // limit of 30. The gaps show whether volumes are created where none were.
    for (int n = 0; n < 100; n += 7) wintest::WriteString(CR, Volume(n), "", "Other.Volume");
    wintest::WriteString(CR, ".lha", "", "Other.Lha");
    wintest::WriteString(CR, ".lha\\ShellNew", "FileName", "C:\\x.lha");
    // One long text of all the dumps in a fixed order, built the same way afterwards. It includes
    // .zip, which is taken over in between and has to disappear again.
    std::string before;
    for (const std::string& e : AllExtensions()) before += wintest::DumpTree(CR, e);
    for (int n = 0; n < 100; ++n) before += wintest::DumpTree(CR, Volume(n));

    SetupOptions options = Options({kZip, kFlagShellIntegration});  // neither KVX nor LZH
    ApplyAssociations(&options);
    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);

    std::string after;
    for (const std::string& e : AllExtensions()) after += wintest::DumpTree(CR, e);
    for (int n = 0; n < 100; ++n) after += wintest::DumpTree(CR, Volume(n));
    EXPECT_EQ(after, before);
    EXPECT_FALSE(wintest::KeyExists(LM, Record(".kvx")));
    EXPECT_FALSE(wintest::KeyExists(LM, Record(".lha")));
}

TEST_F(Associations, VolumeExtensionsFollowThePlatformFamily)
{
    EXPECT_EQ(IsNtFamily(), !wintest::Is9xUnderTest());
    // The 9x family takes .k00 to .k99, the NT family only .k00 to .k29.
    int expected = wintest::Is9xUnderTest() ? 100 : 30;
    // Lies between the two limits: taken over and given back on 9x, not touched at all on NT. The
    // check after giving back is therefore the same for both.
    wintest::WriteString(CR, ".k50", "", "Other.Volume");
    // A key that exists without a class. It must be recorded as existing, or giving back would
    // delete it together with its content type.
    wintest::WriteString(CR, ".k10", "Content Type", "application/x-old");
    SetupOptions setup = Options({kKvx});
    ApplyAssociations(&setup);
    for (int n = 0; n < 100; ++n) {
        if (n < expected) {
            ExpectString(CR, Volume(n), "", "Quonzel");
            ExpectNoValue(CR, Volume(n), "Content Type");
        } else if (n == 50) {
            // Reached only on NT, since on 9x the first branch covers all hundred volumes.
            ExpectString(CR, Volume(n), "", "Other.Volume");
        } else {
            EXPECT_FALSE(wintest::KeyExists(CR, Volume(n))) << Volume(n);
        }
    }
    // Each goes back to what it was: those the product made are deleted,
    // another owner's stays or comes back.
    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);
    for (int n = 0; n < 100; ++n) {
        if (n == 50) {
            ExpectString(CR, Volume(n), "", "Other.Volume");
        } else if (n == 10) {
            // The class goes and no other takes its place, because there was none; only the
            // content type returns.
            ExpectNoValue(CR, Volume(n), "");
            ExpectString(CR, Volume(n), "Content Type", "application/x-old");
        } else {
            EXPECT_FALSE(wintest::KeyExists(CR, Volume(n))) << Volume(n);
        }
    }
}

TEST_F(Associations, VolumesGoBackOnlyWhileTheyAreTheProducts)
{
    wintest::WriteString(CR, ".kvx", "", "Other.Kvx");
    // Has an owner of its own before setup, so it must return to that one and not to the owner of
    // .kvx.
    wintest::WriteString(CR, ".k01", "", "Other.Volume");
    SetupOptions setup = Options({kKvx});
    ApplyAssociations(&setup);
    // Taken after setup by another program, which keeps it; and another
    // program takes the native extension itself: the volumes still go back.
    wintest::WriteString(CR, ".k02", "", "Later.Volume");
    // The volumes must not depend on who owns .kvx at the time of giving back: each is judged by
    // its own class and its own record.
    wintest::WriteString(CR, ".kvx", "", "Later.Kvx");
    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);
    ExpectString(CR, ".kvx", "", "Later.Kvx");
    ExpectString(CR, ".k01", "", "Other.Volume");
    ExpectString(CR, ".k02", "", "Later.Volume");
    // The loop starts at 3 because .k01 and .k02 keep their foreign owners; .k00 is checked by
    // itself below.
    for (int n = 3; n < 100; ++n) EXPECT_FALSE(wintest::KeyExists(CR, Volume(n))) << Volume(n);
    EXPECT_FALSE(wintest::KeyExists(CR, ".k00"));
}

// An installation by an earlier version: its records are per user, one for
// the native extension standing for all hundred volumes.
static void WriteEarlierRecord(const char* ext, DWORD exist, const char* type, const char* content,
                               const char* shellNew)
{
    // One key per extension below the user's Setup key, with the previous owner in four flat
    // values and no copy of the New-menu key.
    std::string key = std::string("Software\\Quonzel\\Setup\\") + ext;
    wintest::WriteDword(CU, key, "Exist", exist);
    wintest::WriteString(CU, key, "Type", type);
    wintest::WriteString(CU, key, "Content", content);
    // A path here comes back as the FileName value, "*" as a NullFile value, and an empty text
    // means there was no entry.
    wintest::WriteString(CU, key, "ShellNew", shellNew);
}

TEST_F(Associations, RecordsOfEarlierVersionsAreStillGivenBack)
{
    SetupOptions setup = Options({kKvx, kZip, kAce, kFlagShellIntegration});
    ApplyAssociations(&setup);
    // Setup has just written records of the present kind. Deleting them leaves the extensions with
    // the product and only the per-user records to go by, as after an earlier version.
    wintest::DeleteTree(LM, "Software\\Quonzel");
    WriteEarlierRecord(".kvx", 1, "Other.Kvx", "application/x-kvx", "C:\\Templates\\new.kvx");
    WriteEarlierRecord(".zip", 1, "Other.Zip", "", "*");
    WriteEarlierRecord(".ace", 0, "", "", "");
    // Earlier versions took all hundred volumes on every platform. On NT the setup above made only
    // the first thirty, so the rest is added by hand.
    for (int n = 30; n < 100; ++n) wintest::WriteString(CR, Volume(n), "", "Quonzel");

    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);
    ExpectString(CR, ".kvx", "", "Other.Kvx");
    ExpectString(CR, ".kvx", "Content Type", "application/x-kvx");
    EXPECT_EQ(ValueNames(CR, ".kvx\\ShellNew"), std::vector<std::string>({"FileName"}));
    ExpectString(CR, ".kvx\\ShellNew", "FileName", "C:\\Templates\\new.kvx");
    ExpectString(CR, ".zip", "", "Other.Zip");
    ExpectNoValue(CR, ".zip", "Content Type");
    EXPECT_EQ(ValueNames(CR, ".zip\\ShellNew"), std::vector<std::string>({"NullFile"}));
    EXPECT_FALSE(wintest::KeyExists(CR, ".ace"));
    for (int n = 0; n < 100; ++n) {
        // The volumes have no records of their own here, so each gets the class and content type
        // recorded for .kvx. Its New-menu entry is not checked for them.
        ExpectString(CR, Volume(n), "", "Other.Kvx");
        ExpectString(CR, Volume(n), "Content Type", "application/x-kvx");
    }
}

// Anyone running as the user can write the per-user records; the machine-wide
// classes must not make archives run as programs for every user.
TEST_F(Associations, NothingThatRunsIsGivenBackFromAnEarlierRecord)
{
    // The open command starts the file itself, so an archive of this class would run as a program.
    // The viewer's command below only passes the file as an argument, which is why that class may
    // come back.
    wintest::WriteString(CR, "Runner.File\\shell\\open\\command", "", "\"%1\" %*");
    wintest::WriteString(CR, "Viewer.File\\shell\\open\\command", "", "\"C:\\viewer.exe\" \"%1\"");
    // Script.File has no open command here. It is refused because an extension that Windows runs
    // belongs to it.
    wintest::WriteString(CR, ".cmd", "", "Script.File");
    struct Case {
        // The class name in the earlier record. The names cover system classes, also in capitals,
        // a class whose command runs the file, and the class of a script extension.
        const char* recorded;
        bool restored;
    } cases[] = {{"exefile", false}, {"BATFILE", false}, {"Runner.File", false}, {"Script.File", false},
                 {"Viewer.File", true}};
    for (const Case& c : cases) {
        ResetAssociationState();
        SetupOptions setup = Options({kArj});
        ApplyAssociations(&setup);
        // A machine-wide record would be used before the per-user one, and the refusal would not
        // be tested.
        wintest::DeleteTree(LM, "Software\\Quonzel");
        WriteEarlierRecord(".arj", 1, c.recorded, "", "");
        SetupOptions giveBack = NoOptions();
        ApplyAssociations(&giveBack);
        if (c.restored)
            ExpectString(CR, ".arj", "", c.recorded);
        else
            ExpectNoValue(CR, ".arj", "");
    }
    // These keys are written once before the loop and are needed until the last case has run, so
    // they are removed only here.
    for (const char* k : {"Runner.File", "Viewer.File", ".cmd"}) wintest::DeleteTree(CR, k);
}

// Without a class to give back (none recorded, one refused, or the
// product's own, which the uninstall deletes) the volumes an earlier
// version made go whole, while the native extension keeps its content type.
TEST_F(Associations, VolumesWithoutAnEarlierClassAreDeleted)
{
    // One case without a class, one with a refused class, and two naming the product's own class
    // in another case of letters than it writes.
    const struct {
        const char* recorded;
        const char* contentType;
    } cases[] = {{"", "application/x-kvx"}, {"exefile", "application/x-kvx"}, {"quonzel", ""}, {"QUONZEL.zip", ""}};
    for (const auto& c : cases) {
        ResetAssociationState();
        SetupOptions setup = Options({kKvx});
        ApplyAssociations(&setup);
        wintest::DeleteTree(LM, "Software\\Quonzel");
        WriteEarlierRecord(".kvx", 1, c.recorded, c.contentType, "");
        SetupOptions giveBack = NoOptions();
        ApplyAssociations(&giveBack);
        ExpectNoValue(CR, ".kvx", "");
        // The last two cases record no content type, so there is nothing to compare.
        if (c.contentType[0]) ExpectString(CR, ".kvx", "Content Type", c.contentType);
        // The message joins the recorded class and the volume, because the class alone would not
        // tell which of the hundred keys stayed.
        for (int n = 0; n < 100; ++n) EXPECT_FALSE(wintest::KeyExists(CR, Volume(n))) << c.recorded << Volume(n);
    }
}

// An earlier installation without shell integration wrote no New-menu
// entry: template bytes there are the owner's own and stay.
TEST_F(Associations, AnEarlierSetupWithoutShellIntegrationLeavesTheOwnersTemplateBytes)
{
    // Four signature bytes and 18 zeros make the 22 bytes of the product's own ZIP template, so
    // the content alone cannot tell whose entry this is.
    std::string zip("PK\x05\x06", 4);
    zip += std::string(18, '\0');
    wintest::WriteString(CR, ".zip", "", "OtherArc.Zip");
    wintest::WriteBinary(CR, ".zip\\ShellNew", "Data", zip);
    SetupOptions setup = Options({kZip});
    ApplyAssociations(&setup);
    wintest::DeleteTree(LM, "Software\\Quonzel");
    WriteEarlierRecord(".zip", 1, "OtherArc.Zip", "", "");
    // The earlier setup's note that shell integration was off. It is what tells giving back that
    // the bytes cannot come from the product.
    wintest::WriteDword(CU, "Software\\Quonzel\\Setup", "ShellExt", 0);
    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);
    ExpectString(CR, ".zip", "", "OtherArc.Zip");
    ExpectValue(CR, ".zip\\ShellNew", "Data", REG_BINARY, zip);
}

TEST_F(Associations, ARecordNamingTheProductInAnyCaseCountsAsNoPreviousClass)
{
    for (const char* recorded : {"quonzel", "QUONZEL.zip"}) {
        ResetAssociationState();
        SetupOptions setup = Options({kKvx});
        ApplyAssociations(&setup);
        // Setup found no .kvx and recorded Exist as 0. The record is changed by hand to one that
        // claims a previous owner, but names the product itself.
        wintest::WriteDword(LM, Record(".kvx"), "Exist", 1);
        wintest::WriteString(LM, Previous(".kvx"), "", recorded);
        SetupOptions giveBack = NoOptions();
        ApplyAssociations(&giveBack);
        // Class names are compared without regard to case. Restoring "quonzel" would leave .kvx
        // with a class that the uninstall deletes.
        ExpectNoValue(CR, ".kvx", "");
        ExpectNoValue(CR, ".kvx", "Content Type");
        for (int n = 0; n < 100; ++n) EXPECT_FALSE(wintest::KeyExists(CR, Volume(n))) << recorded << Volume(n);
    }
}

TEST_F(Associations, ShellNewIsChangedOnlyForNativeAndZipButGivenBackForEveryType)
{
    wintest::WriteString(CR, ".arj", "", "Other.Arj");
    wintest::WriteString(CR, ".arj\\ShellNew", "FileName", "C:\\Templates\\empty.arj");
    // Two values in one entry, to show that the entry is copied whole and not just the value that
    // names a template.
    wintest::WriteString(CR, ".arj\\ShellNew", "Command", "other.exe /new");
    wintest::WriteString(CR, ".gz", "", "Other.Gz");
    wintest::WriteString(CR, ".gz\\ShellNew", "NullFile", "");
    std::string arjBefore = wintest::DumpTree(CR, ".arj\\ShellNew");
    std::string gzBefore = wintest::DumpTree(CR, ".gz\\ShellNew");

    SetupOptions setup = Options({kArj, kGzip, kFlagShellIntegration});
    ApplyAssociations(&setup);
    // Shell integration is on, yet the entry stays as it was: the product has templates only for
    // its native type and for ZIP.
    EXPECT_EQ(wintest::DumpTree(CR, ".arj\\ShellNew"), arjBefore);
    EXPECT_EQ(wintest::DumpTree(CR, ".gz\\ShellNew"), gzBefore);
    // The entry is recorded all the same, although setup does not change it.
    EXPECT_EQ(ValueNames(LM, Previous(".arj") + "\\ShellNew"), std::vector<std::string>({"Command", "FileName"}));
    EXPECT_EQ(ValueNames(LM, Previous(".gz") + "\\ShellNew"), std::vector<std::string>({"NullFile"}));
    // Setup takes .tgz along with .gz, but it had no New-menu entry. The record must not have an
    // empty one, which giving back could turn into a key.
    EXPECT_FALSE(wintest::KeyExists(LM, Previous(".tgz") + "\\ShellNew"));

    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);
    EXPECT_EQ(wintest::DumpTree(CR, ".arj\\ShellNew"), arjBefore);
    EXPECT_EQ(wintest::DumpTree(CR, ".gz\\ShellNew"), gzBefore);
    ExpectString(CR, ".arj", "", "Other.Arj");
    EXPECT_FALSE(wintest::KeyExists(CR, ".tgz"));
}

TEST_F(Associations, WithoutShellIntegrationNoNewMenuEntryIsWritten)
{
    SetupOptions setup = Options({kKvx, kZip});
    ApplyAssociations(&setup);
    EXPECT_FALSE(wintest::KeyExists(CR, ".kvx\\ShellNew"));
    EXPECT_FALSE(wintest::KeyExists(CR, ".zip\\ShellNew"));
    // Without an entry to point at it, the template file is not written either, whatever the
    // Windows version.
    EXPECT_FALSE(wintest::FileExists(Template("kvxblank.dat")));
}

TEST_F(Associations, EveryExtensionOfAChosenTypeIsTakenOver)
{
    // The fourteen types together must cover every name in AllExtensions. A new type has to be
    // added to this list, or its extensions fail the check below.
    SetupOptions all = Options({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    ApplyAssociations(&all);
    for (const std::string& e : AllExtensions())
        ExpectString(CR, e, "", e == ".zip" ? "Quonzel.ZIP" : "Quonzel");
    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);
    for (const std::string& e : AllExtensions()) EXPECT_FALSE(wintest::KeyExists(CR, e)) << e;
}

// Each archive type, chosen alone, takes over its extensions and no other.
TEST_F(Associations, EachTypeChosenAloneTakesOverExactlyItsOwnExtensions)
{
    const struct {
        const char* name;  // the label of its check box
        std::vector<std::string> extensions;
    } types[kArchiveTypeCount] = {
        {"KVX", {".kvx"}},  {"ZIP", {".zip"}},           {"CAB", {".cab"}},
        {"ARJ", {".arj"}},  {"LZH", {".lzh", ".lha"}},   {"ACE", {".ace"}},
        {"7-Zip", {".7z"}}, {"TAR", {".tar"}},           {"GZip", {".gz", ".tgz"}},
        {"UUE", {".uue", ".xxe", ".uu"}},                {"BZ2", {".bz2", ".tbz2", ".bz", ".tbz"}},
        {"JAR", {".jar"}},  {"ISO", {".iso"}},           {"Z", {".z", ".taz"}},
    };
    for (int row = 0; row < kArchiveTypeCount; ++row) {
        SetupOptions one = Options({row});
        ApplyAssociations(&one);
        std::vector<std::string> taken;
        for (const std::string& e : AllExtensions())
            if (wintest::KeyExists(CR, e)) taken.push_back(e);
        EXPECT_EQ(taken, types[row].extensions) << types[row].name;
        SetupOptions giveBack = NoOptions();
        ApplyAssociations(&giveBack);
    }
}

// Nothing is cut: values of any length come back whole, also from a New-menu
// entry that setup replaced.
TEST_F(Associations, LongValuesComeBackWhole)
{
    // The two take different ways: the New-menu entry of .cab is left in place, while that of .zip
    // is replaced and has to come back from the record.
    for (const char* ext : {".cab", ".zip"}) {
        wintest::WriteString(CR, ext, "", std::string(600, 'c'));
        wintest::WriteString(CR, ext, "Content Type", std::string(600, 't'));
        // Far longer than MAX_PATH (260), so a fixed path buffer anywhere on the way to the record
        // or back would show.
        wintest::WriteString(CR, std::string(ext) + "\\ShellNew", "FileName", std::string(2000, 'f'));
        wintest::WriteString(CR, std::string(ext) + "\\ShellNew", "NullFile", std::string(20, 'n'));
    }
    std::string before = wintest::DumpTree(CR, ".cab") + wintest::DumpTree(CR, ".zip");
    SetupOptions setup = Options({2, kZip, kFlagShellIntegration});
    ApplyAssociations(&setup);
    // Makes sure that setup did replace the owner's two values. Otherwise the final comparison
    // would hold without anything having been restored.
    ASSERT_EQ(ValueNames(CR, ".zip\\ShellNew").size(), 1u);
    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);
    EXPECT_EQ(wintest::DumpTree(CR, ".cab") + wintest::DumpTree(CR, ".zip"), before);
}

// The template files beside the program go at uninstall while they hold
// the template; a file of the user's under that name stays.
TEST_F(Associations, TemplateFilesGoOnlyWhileTheyHoldTheTemplate)
{
    if (VersionTakesTemplateData()) GTEST_SKIP() << "this Windows takes the template bytes, not a file";
    SetupOptions setup = Options({kKvx, kZip, kFlagShellIntegration});
    ApplyAssociations(&setup);
    ASSERT_TRUE(wintest::FileExists(Template("kvxblank.dat")));
    // Only the ZIP file is changed; the other still holds the template. The two checks after the
    // removal thus show both outcomes of comparing the content.
    ASSERT_TRUE(wintest::WriteFileBytes(Template("zipblank.dat"), "my own template"));
    RemoveNewMenuTemplates();
    EXPECT_FALSE(wintest::FileExists(Template("kvxblank.dat")));
    EXPECT_EQ(wintest::ReadFileBytes(Template("zipblank.dat")), "my own template");
    DeleteFileA(Template("zipblank.dat").c_str());
}

// Setup without shell integration leaves the New-menu entries alone, also
// one whose bytes are those of the product's template.
TEST_F(Associations, AnOwnersTemplateBytesStayWithoutShellIntegration)
{
    std::string zip("PK\x05\x06", 4);
    zip += std::string(18, '\0');
    wintest::WriteString(CR, ".zip", "", "OtherArc.Zip");
    wintest::WriteBinary(CR, ".zip\\ShellNew", "Data", zip);
    // The owner's bytes equal the product's template. Taking away whatever looks like the template
    // would delete them, so this comparison fails if giving back ignores that setup wrote no
    // entry.
    std::string before = wintest::DumpTree(CR, ".zip");
    SetupOptions setup = Options({kZip});
    ApplyAssociations(&setup);
    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);
    EXPECT_EQ(wintest::DumpTree(CR, ".zip"), before);
}

// Template bytes another program wrote into the New-menu entry after setup
// are its own: giving back takes only the product's template away, also
// bytes of the template's size that differ from it in the last byte.
TEST_F(Associations, NewMenuBytesAnotherProgramWroteMeanwhileStay)
{
    std::string zipLike("PK\x05\x06", 4);
    // 4 + 17 + 1 = 22 bytes, the template's length, with the difference in the last byte.
    // Comparing only the size or the beginning would take these bytes for the product's.
    zipLike += std::string(17, '\0') + "\x01";
    for (const std::string& bytes : {std::string("FooPack blank"), zipLike}) {
        ResetAssociationState();
        wintest::WriteString(CR, ".zip", "", "OtherArc.Zip");
        SetupOptions setup = Options({kZip, kFlagShellIntegration});
        ApplyAssociations(&setup);
        // Where setup wrote Data this replaces it; where it wrote FileName both values now stand
        // side by side.
        wintest::WriteBinary(CR, ".zip\\ShellNew", "Data", bytes);
        SetupOptions giveBack = NoOptions();
        ApplyAssociations(&giveBack);
        ExpectString(CR, ".zip", "", "OtherArc.Zip");
        ExpectValue(CR, ".zip\\ShellNew", "Data", REG_BINARY, bytes);
        // Only the foreign bytes may be left. On versions that use a template file this also
        // checks that the product's FileName is gone.
        EXPECT_EQ(ValueNames(CR, ".zip\\ShellNew"), std::vector<std::string>({"Data"})) << bytes.size();
    }
}

// So is a template file another program named there after setup.
TEST_F(Associations, NewMenuFileNameAnotherProgramWroteMeanwhileStays)
{
    wintest::WriteString(CR, ".zip", "", "OtherArc.Zip");
    SetupOptions setup = Options({kZip, kFlagShellIntegration});
    ApplyAssociations(&setup);
    // The counterpart for names: this replaces the product's FileName, or on versions that take
    // bytes stands beside its Data, which must then go.
    wintest::WriteString(CR, ".zip\\ShellNew", "FileName", "C:\\FooPack\\blank.zip");
    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);
    ExpectString(CR, ".zip\\ShellNew", "FileName", "C:\\FooPack\\blank.zip");
    EXPECT_EQ(ValueNames(CR, ".zip\\ShellNew"), std::vector<std::string>({"FileName"}));
}

TEST_F(Associations, NewMenuTemplateFollowsTheWindowsVersion)
{
    // The product's own decision against the one the test support makes from the version under
    // test. The other tests rely on the latter to choose what they expect.
    EXPECT_EQ(NewMenuTakesTemplateData(), VersionTakesTemplateData()) << wintest::WinVersionUnderTest();
    SetupOptions setup = Options({kKvx, kZip, kFlagShellIntegration});
    ApplyAssociations(&setup);
    // The length is given because the bytes contain zeros; without it the string would end after
    // the sixth byte.
    std::string kvx("Kvx!\x1a\x07\x00\xcf\x90\x73\x00\x00\x0d\x00\x00\x00\x00\x00\x00\x00", 20);
    std::string zip("PK\x05\x06", 4);
    zip += std::string(18, '\0');
    if (VersionTakesTemplateData()) {
        ExpectValue(CR, ".kvx\\ShellNew", "Data", REG_BINARY, kvx);
        ExpectValue(CR, ".zip\\ShellNew", "Data", REG_BINARY, zip);
        // Only one of the two forms is used: with the bytes in the registry no file may appear
        // beside the program.
        EXPECT_FALSE(wintest::FileExists(Template("kvxblank.dat")));
        EXPECT_FALSE(wintest::FileExists(Template("zipblank.dat")));
    } else {
        ExpectString(CR, ".kvx\\ShellNew", "FileName", Template("kvxblank.dat"));
        ExpectString(CR, ".zip\\ShellNew", "FileName", Template("zipblank.dat"));
        EXPECT_EQ(wintest::ReadFileBytes(Template("kvxblank.dat")), kvx);
        EXPECT_EQ(wintest::ReadFileBytes(Template("zipblank.dat")), zip);
    }
}

// The check value, computed by the system's own CRC-32.
TEST_F(Associations, NativeTemplateCheckValueIsTheLowHalfOfItsHeaderCrc)
{
    // The function is looked up at run time, so its type has to be spelled out, calling convention
    // included. ntdll is loaded in every Windows process, so GetModuleHandle is enough.
    typedef DWORD(WINAPI * Crc32Fn)(DWORD, const BYTE*, INT);
    Crc32Fn crc32 = (Crc32Fn)(void*)GetProcAddress(GetModuleHandleA("ntdll"), "RtlComputeCrc32");
    ASSERT_TRUE(crc32 != nullptr);
    SetupOptions setup = Options({kKvx, kFlagShellIntegration});
    ApplyAssociations(&setup);
    std::string bytes = VersionTakesTemplateData() ? wintest::ReadValue(CR, ".kvx\\ShellNew", "Data").data
                                                   : wintest::ReadFileBytes(Template("kvxblank.dat"));
    ASSERT_EQ(bytes.size(), 20u);
    // The sum covers bytes 9 to 19, that is 11 of the 20. Bytes 7 and 8 hold the check value
    // itself and stay outside it.
    DWORD crc = crc32(0, (const BYTE*)bytes.data() + 9, 11);
    // Stored with the low byte first: 0xCF and 0x90 give 0x90CF. The casts to unsigned char
    // matter, since a signed 0xCF would be extended and spoil the upper bits.
    unsigned stored = (unsigned char)bytes[7] | ((unsigned char)bytes[8] << 8);
    EXPECT_EQ(stored, crc & 0xFFFF);
}

TEST_F(Associations, AnExistingTemplateIsNotRewritten)
{
    if (VersionTakesTemplateData()) GTEST_SKIP() << "this Windows takes the template bytes, not a file";
    ASSERT_TRUE(wintest::WriteFileBytes(Template("zipblank.dat"), "my own template"));
    SetupOptions setup = Options({kZip, kFlagShellIntegration});
    ApplyAssociations(&setup);
    EXPECT_EQ(wintest::ReadFileBytes(Template("zipblank.dat")), "my own template");
    // The entry still points at the file that was found, so the New menu uses the user's template.
    ExpectString(CR, ".zip\\ShellNew", "FileName", Template("zipblank.dat"));
}

// Leaves the written templates in the build tree for the check with an
// independent ZIP reader on the host.
TEST_F(Associations, TemplatesAreHandedToTheHostCheck)
{
    if (VersionTakesTemplateData()) GTEST_SKIP() << "this Windows takes the template bytes, not a file";
    SetupOptions setup = Options({kKvx, kZip, kFlagShellIntegration});
    ApplyAssociations(&setup);
    std::string ver = wintest::WinVersionUnderTest();
    // Architecture and Windows version are part of the folder's name, so that runs for different
    // targets do not overwrite each other's files.
    std::string out =
        wintest::BuildPath("tests/associations/written-" + wintest::ArchUnderTest() + (ver.empty() ? "" : "-" + ver));
    // The result is not checked, because the folder may exist from an earlier run. If it cannot be
    // made at all, the copies below fail.
    CreateDirectoryA(out.c_str(), NULL);
    for (const char* name : {"kvxblank.dat", "zipblank.dat"}) {
        // An old copy goes first. If copying then fails, the host check finds no file instead of a
        // stale one.
        DeleteFileA((out + "\\" + name).c_str());
        EXPECT_TRUE(wintest::CopyFileTo(Template(name), out + "\\" + name)) << name;
    }
}

// The shell uses what was written: "open" starts the owner's program.
// The uninstall deletes every record whole; one whose key it may read but
// not change keeps its values (and with them the key), the rest still goes.
TEST_F(Associations, ARecordThatCannotBeChangedKeepsOnlyWhatItsRightsProtect)
{
    if (wintest::Is9xUnderTest()) GTEST_SKIP() << "the 9x family has no key security";
    WriteOtherArcZip();
    SetupOptions setup = Options({kZip, kArj, kFlagShellIntegration});
    ApplyAssociations(&setup);
    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);
    ASSERT_TRUE(wintest::KeyExists(LM, Previous(".zip")));
    ASSERT_TRUE(wintest::KeyExists(LM, Record(".arj")));
    {
        LockedKey readOnly(LM, Record(".zip"), KEY_READ | DELETE);
        ASSERT_TRUE(readOnly.ok());
        DeletePreviousOwnerRecords();
    }
    ExpectValue(LM, Record(".zip"), "Exist", REG_DWORD, DwordBytes(1));
    EXPECT_FALSE(wintest::KeyExists(LM, Previous(".zip")));
    EXPECT_FALSE(wintest::KeyExists(LM, Record(".arj")));
}

// A record goes only once its extension no longer names the product: while
// it does, the give-back did not end, and the record is all that knows the
// owner's values.
TEST_F(Associations, ARecordStaysWhileItsExtensionStillNamesTheProduct)
{
    WriteOtherArcZip();
    SetupOptions setup = Options({kZip, kArj, kFlagShellIntegration});
    ApplyAssociations(&setup);
    ASSERT_EQ(wintest::ReadString(CR, ".zip", ""), "Quonzel.ZIP");
    // .arj given back alone: its record goes, the one of .zip stays whole.
    AssociateExtension(".arj", ExtensionChoice{false, true, kArj, false});
    DeletePreviousOwnerRecords();
    EXPECT_FALSE(wintest::KeyExists(LM, Record(".arj")));
    ExpectValue(LM, Record(".zip"), "Exist", REG_DWORD, DwordBytes(1));
    ExpectString(LM, Previous(".zip"), "", "OtherArc.Zip");
    ExpectString(LM, Previous(".zip"), "Content Type", "application/x-other-zip");
    ExpectString(LM, Previous(".zip") + "\\ShellNew", "NullFile", "");

    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);
    DeletePreviousOwnerRecords();
    ExpectString(CR, ".zip", "", "OtherArc.Zip");
    ExpectString(CR, ".zip", "Content Type", "application/x-other-zip");
    EXPECT_EQ(ValueNames(CR, ".zip\\ShellNew"), std::vector<std::string>{"NullFile"});
    EXPECT_FALSE(wintest::KeyExists(LM, "Software\\Quonzel"));
}

// What a run cut short began or was deleting: a record key without Exist
// (empty, or with the owner's copies) is no record; the uninstall deletes
// it whole, and a takeover writes a whole record in its place.
TEST_F(Associations, RecordsWithoutExistAreUnfinishedAndGo)
{
    WriteOtherArcZip();
    wintest::WriteString(LM, Previous(".cab"), "", "OtherArc.Cab");
    wintest::WriteString(LM, Previous(".cab") + "\\ShellNew", "NullFile", "");
    wintest::WriteDword(LM, Record(".taz"), "NewMenu", 1);
    HKEY empty;
    ASSERT_EQ(RegCreateKeyExA(LM, Record(".arj").c_str(), 0, NULL, 0, KEY_WRITE, NULL, &empty, NULL), ERROR_SUCCESS);
    RegCloseKey(empty);
    wintest::WriteString(LM, Previous(".zip"), "", "Stale.Zip");  // begun, never whole

    SetupOptions setup = Options({kZip, kFlagShellIntegration});
    ApplyAssociations(&setup);
    ExpectValue(LM, Record(".zip"), "Exist", REG_DWORD, DwordBytes(1));
    ExpectString(LM, Previous(".zip"), "", "OtherArc.Zip");
    DeletePreviousOwnerRecords();
    for (const char* ext : {".cab", ".taz", ".arj"}) EXPECT_FALSE(wintest::KeyExists(LM, Record(ext))) << ext;
    // Its extension is still the product's.
    ExpectValue(LM, Record(".zip"), "Exist", REG_DWORD, DwordBytes(1));

    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);
    DeletePreviousOwnerRecords();
    ExpectString(CR, ".zip", "", "OtherArc.Zip");
    EXPECT_FALSE(wintest::KeyExists(LM, "Software\\Quonzel"));
}

// The shell uses what was written: "open" starts the owner's program.
class ShellOpen : public Associations {};

// ShellExecute can return before the started program has written its line, so the log is polled
// for up to ten seconds. On a timeout the text read last is returned, and the caller's comparison
// then shows how far it got.
static std::string WaitForLog(const std::string& log, size_t lines)
{
    std::string text;
    wintest::WaitUntil([&] {
        text = wintest::ReadFileBytes(log);
        size_t n = 0;
        for (char c : text) n += c == '\n';
        return n >= lines;
    }, 10000);
    return text;
}

TEST_F(ShellOpen, ArchivesOpenWithTheMainProgramAndLaterWithTheirPreviousOwner)
{
    std::string folder = installedcopy::ProgramFolder();
    std::string oldOwner = folder + "\\OldArc.exe";
    // The recorder stands in for the old owner's program. It writes its command line to a log
    // named after the executable, which is how the test sees who was started and with what.
    ASSERT_TRUE(wintest::CopyFileTo(wintest::BuildPath("tests/doubles/recorder.exe"), oldOwner));
    DeleteFileA((oldOwner + ".log").c_str());
    std::string mainLog = folder + "\\Quonzel.exe.log";
    // The logs are appended to, so lines from an earlier run would spoil the exact comparisons
    // below.
    DeleteFileA(mainLog.c_str());
    wintest::WriteString(CR, "OldArc.Archive\\shell\\open\\command", "", "\"" + oldOwner + "\" \"%1\"");
    wintest::WriteString(CR, ".kvx", "", "OldArc.Archive");

    std::string dir = wintest::MakeTempDir("open");
    // Both names contain a blank: the program gets the path in one piece only if the registered
    // command puts quotes around "%1".
    std::string kvx = dir + "\\my archive.kvx", zip = dir + "\\other one.zip";
    ASSERT_TRUE(wintest::WriteFileBytes(kvx, "x"));
    ASSERT_TRUE(wintest::WriteFileBytes(zip, "x"));

    SetupOptions setup = Options({kKvx, kZip, kFlagShellIntegration});
    ApplyAssociations(&setup);
    // An extension only names a class, and the shell needs that class's open command as well. The
    // classes are therefore registered before the first file is opened.
    RegisterFileClasses();
    // ShellExecute reports success with a value above 32; smaller values are error codes.
    EXPECT_GT((INT_PTR)ShellExecuteA(NULL, "open", kvx.c_str(), NULL, NULL, SW_SHOWNORMAL), 32);
    EXPECT_EQ(WaitForLog(mainLog, 1), "\"" + folder + "\\Quonzel.exe\" \"" + kvx + "\"\r\n");
    EXPECT_GT((INT_PTR)ShellExecuteA(NULL, "open", zip.c_str(), NULL, NULL, SW_SHOWNORMAL), 32);
    // The log keeps the first line, so after the second start both are expected, in the order of
    // opening.
    std::string opened = "\"" + folder + "\\Quonzel.exe\" \"" + kvx + "\"\r\n\"" + folder + "\\Quonzel.exe\" \"" +
                         zip + "\"\r\n";
    EXPECT_EQ(WaitForLog(mainLog, 2), opened);

    SetupOptions giveBack = NoOptions();
    ApplyAssociations(&giveBack);
    EXPECT_GT((INT_PTR)ShellExecuteA(NULL, "open", kvx.c_str(), NULL, NULL, SW_SHOWNORMAL), 32);
    EXPECT_EQ(WaitForLog(oldOwner + ".log", 1), "\"" + oldOwner + "\" \"" + kvx + "\"\r\n");
    // .zip had no owner before: nothing opens it any more.
    EXPECT_LE((INT_PTR)ShellExecuteA(NULL, "open", zip.c_str(), NULL, NULL, SW_SHOWNORMAL), 32);
    // Waits until the main program is no longer running, so that a late line would already be in
    // the log when it is compared for the last time.
    EXPECT_TRUE(wintest::WaitNoProcessOf(folder + "\\Quonzel.exe"));
    EXPECT_EQ(wintest::ReadFileBytes(mainLog), opened);
    wintest::RemoveTree(dir);
}

int main(int argc, char** argv)
{
    // The first start only sets up the copy and runs the tests from there, returning their result.
    // The folder's name has a blank in it, so paths written without quotes would fail.
    if (!installedcopy::IsInstalledCopy())
        return installedcopy::RunInstalledCopies(argc, argv, {{"C:\\Program Files\\Quonzel Test", ""}});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
