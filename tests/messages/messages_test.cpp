// Message strings: from the language module kvxlng.dll, from the program's
// own string table, through the language file, in a ring of eight buffers.
#include <gtest/gtest.h>
#include <string.h>
#include <string>

#include "lang/language.h"
#include "lang/messages.h"
#include "res/resource.h"
#include "tests/support/wintest.h"

namespace {

HMODULE Self() { return GetModuleHandleA(NULL); }

std::string FixtureFolder() { return wintest::BuildPath("tests/fixtures/langmodule"); }
std::string HostileFolder() { return wintest::BuildPath("tests/fixtures/hostile"); }

bool ModuleIsLoaded(const std::string& folder) { return GetModuleHandleA((folder + "\\kvxlng.dll").c_str()) != NULL; }

class Messages : public ::testing::Test {
protected:
    void TearDown() override
    {
        FreeLanguageModule(TheLanguageModule);
        if (HasLanguageFile()) LoadLanguageFile(TheLanguage, (emptyFolder() + "\\none.lng").c_str());
    }
    static std::string emptyFolder()
    {
        static std::string folder = wintest::MakeTempDir("nolang");
        return folder;
    }
};

}  // namespace

TEST_F(Messages, WithoutAModuleTheProgramsEnglishTextsAreUsed)
{
    LoadLanguageModule(TheLanguageModule, Self(), (emptyFolder() + "\\").c_str());
    EXPECT_FALSE(TheLanguageModule.Loaded);
    EXPECT_EQ(ResourceModule, Self());
    EXPECT_EQ(ProgramInstance, Self());
    EXPECT_STREQ(LoadMessage(IDS_UNINSTALL_CAPTION), "Uninstall Quonzel");
    EXPECT_STREQ(LoadMessage(IDS_UNINSTALL_DONE), "Uninstall completed");
    EXPECT_STREQ(LoadMessage(IDS_DELETE_MANUALLY), "You should delete %s manually");
    EXPECT_STREQ(LoadMessage(IDS_CONFIRM_UNINSTALL), "Continue with uninstall Quonzel");
    EXPECT_STREQ(LoadMessage(IDS_REBOOT_NEEDED), "You need to reboot Windows to uninstall Quonzel completely.");
    EXPECT_STREQ(LoadMessage(4242), "") << "an id nobody has gives the empty string";
}

// The uninstall deletes the module's file while the run still speaks: its
// texts stay after the release, until the module is freed for good.
TEST_F(Messages, AReleasedModulesFileCanGoWhileItsTextsStay)
{
    const std::string folder = wintest::MakeTempDir("released");
    ASSERT_TRUE(wintest::CopyFileTo(FixtureFolder() + "\\kvxlng.dll", folder + "\\kvxlng.dll"));
    LoadLanguageModule(TheLanguageModule, Self(), (folder + "\\").c_str());
    ASSERT_TRUE(TheLanguageModule.Loaded);
    ReleaseLanguageModuleFile(TheLanguageModule);
    EXPECT_FALSE(TheLanguageModule.Loaded);
    EXPECT_EQ(ResourceModule, Self());
    EXPECT_TRUE(DeleteFileA((folder + "\\kvxlng.dll").c_str())) << "the file is still in use";
    EXPECT_STREQ(LoadMessage(IDS_UNINSTALL_CAPTION), "Quonzel deinstallieren");
    EXPECT_STREQ(LoadMessage(IDS_REBOOT_NEEDED),
                 "Sie m\xFCssen Windows neu starten, um Quonzel vollst\xE4ndig zu deinstallieren.");
    EXPECT_STREQ(LoadMessage(IDS_DELETE_MANUALLY), "Sie sollten %s von Hand l\xF6schen");
    EXPECT_STREQ(LoadMessage(IDS_CONFIRM_UNINSTALL), "Continue with uninstall Quonzel")
        << "a string the module lacks still comes from the program";
    EXPECT_STREQ(LoadMessage(4242), "");

    FreeLanguageModule(TheLanguageModule);
    EXPECT_STREQ(LoadMessage(IDS_UNINSTALL_CAPTION), "Uninstall Quonzel") << "freed, the module's texts go too";
    wintest::RemoveTree(folder);
}

TEST_F(Messages, TheModuleSuppliesItsStringsAndTheProgramTheMissingOnes)
{
    LoadLanguageModule(TheLanguageModule, Self(), (FixtureFolder() + "\\").c_str());
    ASSERT_TRUE(TheLanguageModule.Loaded) << "fixture module " << FixtureFolder();
    EXPECT_EQ(ResourceModule, GetModuleHandleA((FixtureFolder() + "\\kvxlng.dll").c_str()));
    EXPECT_NE(ResourceModule, Self());
    EXPECT_EQ(ProgramInstance, Self());
    EXPECT_STREQ(LoadMessage(IDS_UNINSTALL_CAPTION), "Quonzel deinstallieren");
    EXPECT_STREQ(LoadMessage(IDS_UNINSTALL_DONE), "Deinstallation abgeschlossen");
    EXPECT_STREQ(LoadMessage(IDS_DELETE_MANUALLY), "Sie sollten %s von Hand l\xF6schen");
    EXPECT_STREQ(LoadMessage(IDS_CONFIRM_UNINSTALL), "Continue with uninstall Quonzel")
        << "a string the module lacks comes from the program";
    EXPECT_NE(FindResourceA(ResourceModule, "DONEDLG", RT_DIALOG), (HRSRC)NULL);
    EXPECT_NE(LoadIconA(ResourceModule, "KVXICON"), (HICON)NULL);

    FreeLanguageModule(TheLanguageModule);
    EXPECT_FALSE(TheLanguageModule.Loaded);
    EXPECT_EQ(ResourceModule, Self());
    EXPECT_FALSE(ModuleIsLoaded(FixtureFolder())) << "the module is unloaded";
    EXPECT_STREQ(LoadMessage(IDS_UNINSTALL_CAPTION), "Uninstall Quonzel");
    EXPECT_STREQ(LoadMessage(IDS_REBOOT_NEEDED), "You need to reboot Windows to uninstall Quonzel completely.");

    FreeLanguageModule(TheLanguageModule);
    EXPECT_EQ(ResourceModule, Self()) << "freeing twice changes nothing";
}

TEST_F(Messages, AGivenPathNamesAFileInTheModulesFolder)
{
    LoadLanguageModule(TheLanguageModule, Self(), (FixtureFolder() + "\\uninstall.exe").c_str());
    EXPECT_TRUE(TheLanguageModule.Loaded);
    EXPECT_STREQ(LoadMessage(IDS_UNINSTALL_CAPTION), "Quonzel deinstallieren");
}

TEST_F(Messages, LoadingAgainFreesTheModuleLoadedBefore)
{
    LoadLanguageModule(TheLanguageModule, Self(), (FixtureFolder() + "\\").c_str());
    ASSERT_TRUE(ModuleIsLoaded(FixtureFolder()));
    LoadLanguageModule(TheLanguageModule, Self(), (HostileFolder() + "\\").c_str());
    EXPECT_TRUE(TheLanguageModule.Loaded);
    EXPECT_FALSE(ModuleIsLoaded(FixtureFolder()));
    EXPECT_TRUE(ModuleIsLoaded(HostileFolder()));
    EXPECT_STREQ(LoadMessage(IDS_DELETE_MANUALLY), "%s %s %n %x") << "a message is text, whatever it holds";
    EXPECT_STREQ(LoadMessage(IDS_UNINSTALL_CAPTION), "Uninstall Quonzel");
    LoadLanguageModule(TheLanguageModule, Self(), (emptyFolder() + "\\").c_str());
    EXPECT_FALSE(TheLanguageModule.Loaded);
    EXPECT_FALSE(ModuleIsLoaded(HostileFolder()));
    EXPECT_EQ(ResourceModule, Self());
}

TEST_F(Messages, APathTooLongForTheBufferLoadsNothing)
{
    std::string longPath = FixtureFolder() + "\\" + std::string(1100, 'x') + "\\..\\..\\kvxlng.dll";
    LoadLanguageModule(TheLanguageModule, Self(), longPath.c_str());
    EXPECT_FALSE(TheLanguageModule.Loaded);
    EXPECT_EQ(ResourceModule, Self());
    // A folder path whose module name would not fit any more.
    std::string tight(1020, 'y');
    LoadLanguageModule(TheLanguageModule, Self(), (tight + "\\").c_str());
    EXPECT_FALSE(TheLanguageModule.Loaded);
    EXPECT_STREQ(LoadMessage(IDS_UNINSTALL_CAPTION), "Uninstall Quonzel");
}

TEST_F(Messages, NineCallsReuseTheFirstBufferAndEightLiveTogether)
{
    LoadLanguageModule(TheLanguageModule, Self(), (emptyFolder() + "\\").c_str());
    const int ids[9] = {IDS_DISPLAY_NAME,      IDS_HELP_LINK,        IDS_MANUAL_LINK,
                        IDS_UNINSTALL_CAPTION, IDS_UNINSTALL_DONE,   IDS_DELETE_MANUALLY,
                        IDS_CONFIRM_UNINSTALL, IDS_CANNOT_OPEN_LIST, IDS_CLASS_ARCHIVE};
    char* results[9];
    std::string texts[9];
    for (int i = 0; i < 9; ++i) {
        results[i] = LoadMessage(ids[i]);
        texts[i] = results[i];
    }
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < i; ++j) EXPECT_NE(results[i], results[j]) << i << " " << j;
    EXPECT_EQ(results[8], results[0]) << "the ninth call reuses the first buffer";
    EXPECT_STREQ(results[0], "Quonzel archive") << "and overwrites its text";
    for (int i = 1; i < 8; ++i) EXPECT_EQ(std::string(results[i]), texts[i]) << "result " << i << " is intact";
    EXPECT_EQ(texts[0], "Quonzel archiver");
    EXPECT_EQ(texts[3], "Uninstall Quonzel");
    EXPECT_EQ(texts[7], "Cannot open list file %s");
}

// With a language file, every message is the program's English text
// translated by the file; the module's strings are not used at all.
TEST_F(Messages, ALanguageFileTranslatesTheProgramsOwnTexts)
{
    std::string folder = wintest::MakeTempDir("lngfile");
    std::string lng = folder + "\\uninstall.lng";
    ASSERT_TRUE(wintest::WriteFileBytes(lng,
                                   "Test translation\r\n"
                                   "***messages**\r\n"
                                   "b2693380=\"Quonzel entfernen\"\r\n"
                                   "29b544f7=\"Fertig entfernt\"\r\n"));
    LoadLanguageModule(TheLanguageModule, Self(), (FixtureFolder() + "\\").c_str());
    ASSERT_TRUE(TheLanguageModule.Loaded);
    LoadLanguageFile(TheLanguage, lng.c_str());
    ASSERT_TRUE(HasLanguageFile());

    EXPECT_STREQ(LoadMessage(IDS_UNINSTALL_CAPTION), "Quonzel entfernen");
    EXPECT_STREQ(LoadMessage(IDS_UNINSTALL_DONE), "Fertig entfernt");
    EXPECT_STREQ(LoadMessage(IDS_DELETE_MANUALLY), "You should delete %s manually")
        << "untranslated by the file: English, not the module's German";
    EXPECT_STREQ(LoadMessage(4242), "");

    FreeLanguageModule(TheLanguageModule);
    EXPECT_STREQ(LoadMessage(IDS_UNINSTALL_CAPTION), "Quonzel entfernen") << "still translated by the file";
    EXPECT_STREQ(LoadMessage(IDS_REBOOT_NEEDED), "You need to reboot Windows to uninstall Quonzel completely.");
    wintest::RemoveTree(folder);
}
