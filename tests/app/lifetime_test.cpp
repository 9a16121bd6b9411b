// The process-wide objects' start-up and exit, read back from the live
// process: the language module is there before the language file decides
// the text direction; at the end the file, the module and the help viewer
// are all gone.
#include <gtest/gtest.h>
#include <string.h>
#include <string>

#include "app/lifetime.h"
#include "lang/language.h"
#include "lang/messages.h"
#include "setupui/help.h"
#include "tests/support/wintest.h"

namespace {

TEST(ProcessLifetime, StartsModuleBeforeFileAndEndsFileModuleAndHelpViewer)
{
    HINSTANCE self = GetModuleHandleA(NULL);
    std::string dir = wintest::MakeTempDir("lifetime");
    // A module whose "RTL" dialog asks for right to left, and a file that says nothing about it.
    ASSERT_TRUE(wintest::CopyFileTo(wintest::BuildPath("tests/lang/rtlmodule/kvxlng.dll"), dir + "\\kvxlng.dll"));
    ASSERT_TRUE(wintest::WriteFileBytes(dir + "\\uninstall.lng", "; test\r\n***messages**\r\n12345678=\"x\"\r\n"));
    ASSERT_TRUE(wintest::FileExists(wintest::BuildPath("tests/app/quonzel.chm")));
    ASSERT_FALSE(TheLanguageModule.Loaded);
    ASSERT_FALSE(HasLanguageFile());
    {
        ProcessLifetime lifetime(self, (dir + "\\uninstall.exe").c_str(), (dir + "\\uninstall.lng").c_str());
        EXPECT_TRUE(TheLanguageModule.Loaded);
        EXPECT_NE(ResourceModule, self);
        EXPECT_TRUE(HasLanguageFile());
        EXPECT_TRUE(IsRightToLeft()) << "the module was not there when the file's direction was decided";

        ShowHelp(NULL, NULL);
        ASSERT_TRUE(GetModuleHandleA("hhctrl.ocx")) << "the help viewer did not open";
        EXPECT_EQ(wintest::HelpWindowCount(), 1);
    }
    EXPECT_FALSE(HasLanguageFile());
    EXPECT_FALSE(IsRightToLeft());
    EXPECT_FALSE(TheLanguageModule.Loaded);
    EXPECT_EQ(ResourceModule, self);
    EXPECT_EQ(GetModuleHandleA((dir + "\\kvxlng.dll").c_str()), (HMODULE)NULL);
    EXPECT_EQ(wintest::HelpWindowCount(), 0);
    EXPECT_EQ(GetModuleHandleA("hhctrl.ocx"), (HMODULE)NULL);
    wintest::RemoveTree(dir);
}

}  // namespace
