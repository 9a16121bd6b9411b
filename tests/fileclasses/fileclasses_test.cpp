// The product's file classes, written for a program in a folder with blanks.
// Runs from a copy in "C:\Program Files\Quonzel Test" (see main below).
#include <windows.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include "integration/integration.h"
#include "integration/private.h"
#include "lang/messages.h"
#include "tests/support/assoc.h"
#include "tests/support/installedcopy.h"

using namespace assoc;
static const HKEY CR = HKEY_CLASSES_ROOT;

class FileClasses : public ::testing::Test {
protected:
    void SetUp() override { ResetAssociationState(); }
    void TearDown() override
    {
        ResetAssociationState();
        FreeLanguageModule(TheLanguageModule);
    }
    static std::string MainProgram() { return installedcopy::ProgramFolder() + "\\Quonzel.exe"; }
};

TEST_F(FileClasses, ACleanSystemGetsTheTenValues)
{
    ASSERT_EQ(installedcopy::ProgramFolder(), "C:\\Program Files\\Quonzel Test");
    RegisterFileClasses();
    std::string command = "\"C:\\Program Files\\Quonzel Test\\Quonzel.exe\" \"%1\"";
    std::string icon = "C:\\Program Files\\Quonzel Test\\Quonzel.exe,";
    ExpectString(CR, "Quonzel", "", "Quonzel archive");
    ExpectString(CR, "Quonzel\\shell\\open\\command", "", command);
    ExpectString(CR, "Quonzel\\DefaultIcon", "", icon + "0");
    ExpectString(CR, "Quonzel.ZIP", "", "Quonzel ZIP archive");
    ExpectString(CR, "Quonzel.ZIP\\shell\\open\\command", "", command);
    ExpectString(CR, "Quonzel.ZIP\\DefaultIcon", "", icon + "0");
    ExpectString(CR, ".rev", "", "Quonzel.REV");
    ExpectString(CR, "Quonzel.REV", "", "KVX recovery volume");
    ExpectString(CR, "Quonzel.REV\\shell\\open\\command", "", command);
    ExpectString(CR, "Quonzel.REV\\DefaultIcon", "", icon + "1");
    // Nothing else: one default value in each of the ten keys.
    for (const char* key : {"Quonzel", "Quonzel\\shell\\open\\command", "Quonzel\\DefaultIcon", ".rev",
                            "Quonzel.REV\\DefaultIcon"})
        EXPECT_EQ(ValueNames(CR, key), std::vector<std::string>({""})) << key;
    EXPECT_EQ(wintest::SubkeyNames(CR, "Quonzel"), std::vector<std::string>({"DefaultIcon", "shell"}));
}

TEST_F(FileClasses, OpenCommandQuotesTheProgramAndTheArchive)
{
    RegisterFileClasses();
    std::string expected;
    expected += '"';
    expected += "C:\\Program Files\\Quonzel Test\\Quonzel.exe";
    expected += "\" \"%1\"";
    wintest::RegValue v = wintest::ReadValue(CR, "Quonzel.ZIP\\shell\\open\\command", "");
    ASSERT_TRUE(v.exists);
    EXPECT_EQ(v.type, (DWORD)REG_SZ);
    ASSERT_EQ(v.data.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(v.data[i], expected[i]) << "at " << i;
}

TEST_F(FileClasses, ExistingIconsAreKeptAndEmptyOnesReplaced)
{
    wintest::WriteString(CR, "Quonzel", "", "stale description");
    wintest::WriteString(CR, "Quonzel\\shell\\open\\command", "", "stale.exe %1");
    wintest::WriteString(CR, "Quonzel\\DefaultIcon", "", "C:\\Icons\\mine.ico,3");
    wintest::WriteString(CR, "Quonzel.REV\\DefaultIcon", "", "");
    // A value longer than the 1024-byte buffer reads as missing.
    wintest::WriteString(CR, "Quonzel.ZIP\\DefaultIcon", "", std::string(1024, 'i'));
    RegisterFileClasses();
    ExpectString(CR, "Quonzel\\DefaultIcon", "", "C:\\Icons\\mine.ico,3");
    ExpectString(CR, "Quonzel", "", "Quonzel archive");
    ExpectString(CR, "Quonzel\\shell\\open\\command", "", "\"" + MainProgram() + "\" \"%1\"");
    ExpectString(CR, "Quonzel.REV\\DefaultIcon", "", MainProgram() + ",1");
    ExpectString(CR, "Quonzel.ZIP\\DefaultIcon", "", MainProgram() + ",0");

    // The longest value that fits is an icon like any other.
    wintest::WriteString(CR, "Quonzel.ZIP\\DefaultIcon", "", std::string(1023, 'i'));
    RegisterFileClasses();
    ExpectString(CR, "Quonzel.ZIP\\DefaultIcon", "", std::string(1023, 'i'));
    ExpectString(CR, "Quonzel\\DefaultIcon", "", "C:\\Icons\\mine.ico,3");
}

TEST_F(FileClasses, RevOwnedByAnotherProgramIsTakenOverWithoutARecord)
{
    wintest::WriteString(CR, ".rev", "", "Other.Recovery");
    RegisterFileClasses();
    ExpectString(CR, ".rev", "", "Quonzel.REV");
    EXPECT_FALSE(wintest::KeyExists(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\.rev"));
}

// A second setup finds .rev already the product's: the owner from before the
// first one is still the one given back.
TEST_F(FileClasses, SetupAgainKeepsTheRevOwnerFromBeforeTheFirstSetup)
{
    wintest::WriteString(CR, ".rev", "", "FooPack.Volume");
    wintest::WriteString(CR, ".rev", "Content Type", "application/x-foopack-volume");
    RegisterFileClasses();
    RegisterFileClasses();
    ExpectString(CR, ".rev", "", "Quonzel.REV");
    GiveBackRecoveryExtension();
    ExpectString(CR, ".rev", "", "FooPack.Volume");
    ExpectString(CR, ".rev", "Content Type", "application/x-foopack-volume");
}

TEST_F(FileClasses, DescriptionsComeFromTheLanguageModule)
{
    std::string module = installedcopy::ProgramFolder() + "\\kvxlng.dll";
    ASSERT_TRUE(wintest::CopyFileTo(wintest::BuildPath("tests/fixtures/langmodule/kvxlng.dll"), module));
    LoadLanguageModule(TheLanguageModule, GetModuleHandleA(NULL), NULL);
    ASSERT_TRUE(TheLanguageModule.Loaded);
    RegisterFileClasses();
    FreeLanguageModule(TheLanguageModule);
    DeleteFileA(module.c_str());
    ExpectString(CR, "Quonzel", "", "Quonzel-Archiv");
    ExpectString(CR, "Quonzel.ZIP", "", "Quonzel-ZIP-Archiv");
    ExpectString(CR, "Quonzel.REV", "", "KVX-Wiederherstellungsvolumen");
}

// The shell hears of the change: SHCNE_ASSOCCHANGED reaches a registered window.
static LONG Notified;
static LRESULT CALLBACK NotifyProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_APP + 1 && (LONG)lp == SHCNE_ASSOCCHANGED) ++Notified;
    return DefWindowProcA(w, m, wp, lp);
}

TEST_F(FileClasses, TheShellIsToldThatAssociationsChanged)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = NotifyProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "QzNotifyTest";
    RegisterClassA(&wc);
    HWND w = CreateWindowA("QzNotifyTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, wc.hInstance, NULL);
    ASSERT_TRUE(w != NULL);
    SHChangeNotifyEntry entry = {NULL, TRUE};
    ULONG id = SHChangeNotifyRegister(w, SHCNRF_ShellLevel | SHCNRF_InterruptLevel, SHCNE_ASSOCCHANGED,
                                      WM_APP + 1, 1, &entry);
    ASSERT_NE(id, 0u);
    Notified = 0;
    RegisterFileClasses();
    wintest::WaitUntil([] {
        MSG m;
        while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
        return Notified > 0;
    }, 5000);
    EXPECT_EQ(Notified, 1);
    SHChangeNotifyDeregister(id);
    DestroyWindow(w);
}

int main(int argc, char** argv)
{
    if (!installedcopy::IsInstalledCopy())
        return installedcopy::RunInstalledCopies(argc, argv, {{"C:\\Program Files\\Quonzel Test", ""}});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
