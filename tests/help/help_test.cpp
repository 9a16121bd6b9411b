// The help viewer in this process: the topic path form, where the viewer is
// loaded from (never from beside the program, where the build puts a planted
// copy next to this test), opening a topic and closing every help window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "setupui/help.h"
#include "util/sysload.h"
#include "tests/support/wintest.h"

namespace {

std::string SystemViewer()
{
    char dir[MAX_PATH];
    GetSystemDirectoryA(dir, sizeof dir);
    return std::string(dir) + "\\hhctrl.ocx";
}

std::string ModulePath(HMODULE m)
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(m, path, sizeof path);
    return path;
}

// Runs first: nothing has loaded the viewer yet.
TEST(Help, CloseHelpWithoutShowHelpDoesNothing)
{
    ASSERT_EQ(GetModuleHandleA("hhctrl.ocx"), (HMODULE)NULL);
    CloseHelp();
    EXPECT_EQ(GetModuleHandleA("hhctrl.ocx"), (HMODULE)NULL);
    EXPECT_EQ(wintest::HelpWindowCount(), 0);
}

TEST(Help, TopicPathIsHelpFileThenTopicPageInsideIt)
{
    char path[kHelpTopicPathSize];
    ASSERT_TRUE(BuildHelpTopicPath(path, sizeof path, "C:\\Program Files\\Quonzel\\quonzel.chm", "HELPContextItems"));
    EXPECT_STREQ(path, "C:\\Program Files\\Quonzel\\quonzel.chm::/html/HELPContextItems.htm");
}

TEST(Help, TopicPathThatDoesNotFitIsRefused)
{
    char path[kHelpTopicPathSize];
    const std::string topic = "HELPIntegrationSettings";
    // 8 bytes of "::/html/", 4 of ".htm" and the terminator around the two names.
    std::string fits(kHelpTopicPathSize - 13 - topic.size(), 'a');
    ASSERT_TRUE(BuildHelpTopicPath(path, sizeof path, fits.c_str(), topic.c_str()));
    EXPECT_EQ(strlen(path), (size_t)kHelpTopicPathSize - 1);
    std::string tooLong = fits + "b";
    EXPECT_FALSE(BuildHelpTopicPath(path, sizeof path, tooLong.c_str(), topic.c_str()));
    EXPECT_EQ(strlen(path), (size_t)kHelpTopicPathSize - 1) << "a cut text stays terminated";
}

TEST(Help, ViewerPathIsInTheSystemFolder)
{
    char path[MAX_PATH + 16];
    ASSERT_TRUE(BuildSystemPath("hhctrl.ocx", path, sizeof path));
    EXPECT_EQ(path, SystemViewer());
    char small[8];
    EXPECT_FALSE(BuildSystemPath("hhctrl.ocx", small, sizeof small));
    EXPECT_STREQ(small, "") << "a path that does not fit is not handed out cut";
}

TEST(Help, ShowHelpOpensTheSystemViewerAndCloseHelpClosesItsWindows)
{
    const std::string planted = wintest::BuildPath("tests/help/hhctrl.ocx");
    ASSERT_TRUE(wintest::FileExists(planted)) << "the planted viewer is missing beside the test";
    DeleteFileA((planted + ".loaded").c_str());
    ASSERT_TRUE(wintest::FileExists(wintest::BuildPath("tests/help/quonzel.chm")));

    ShowHelp(NULL, "HELPIntegrationSettings");
    HMODULE viewer = GetModuleHandleA("hhctrl.ocx");
    ASSERT_TRUE(viewer) << "the viewer was not loaded";
    EXPECT_EQ(_stricmp(ModulePath(viewer).c_str(), SystemViewer().c_str()), 0) << ModulePath(viewer);
    EXPECT_FALSE(wintest::FileExists(planted + ".loaded")) << "the copy beside the program was loaded";
    EXPECT_EQ(wintest::HelpWindowCount(), 1);

    ShowHelp(NULL, NULL);  // the table of contents, in the same viewer
    EXPECT_EQ(GetModuleHandleA("hhctrl.ocx"), viewer);

    CloseHelp();
    EXPECT_EQ(wintest::HelpWindowCount(), 0);
    CloseHelp();  // a second time: nothing left to close
    EXPECT_EQ(wintest::HelpWindowCount(), 0);
}

}  // namespace
