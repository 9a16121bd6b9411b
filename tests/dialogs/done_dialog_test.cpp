// The completion dialog after a confirmed setup: the folder it shows, the
// ways it ends, and the programs and documents its buttons open.
#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/dialogs/checks.h"
#include "tests/dialogs/setupdriver.h"

namespace {

class DoneDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sd::DeleteProductKey();
        // No program group: the folder it would open is another test's business.
        wt::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\Links", "Programs", 0);
        install = sd::MakeInstall("donedlg");
        viewers = wt::MakeTempDir("donedlg-viewers");
        textViewer = sd::MakeViewer(viewers, "txtviewer.exe");
        pageViewer = sd::MakeViewer(viewers, "htmviewer.exe");
        browser = sd::MakeViewer(viewers, "browser.exe");
        sd::RegisterOpenCommand(".txt", "QzTest.Text", textViewer);
        sd::RegisterOpenCommand(".htm", "QzTest.Page", pageViewer);
        sd::RegisterClassOpen("http", browser);
        sd::RegisterClassOpen("https", browser);
    }
    void TearDown() override
    {
        if (proc.handle) wt::WaitProcess(proc, 100);
        wt::RemoveTree(install.dir);
        wt::RemoveTree(viewers);
    }
    HWND ReachDone(const std::string& currentDir = "")
    {
        proc = sd::StartSetup(install, "/setup", currentDir);
        HWND setup = sd::WaitForSetupDialog(proc.pid);
        if (!setup) return nullptr;
        sd::PostClick(setup, IDOK);
        return sd::WaitForDoneDialog(proc.pid);
    }
    sd::Install install;
    std::string viewers, textViewer, pageViewer, browser;
    wt::Process proc;
};

TEST_F(DoneDialogTest, ShowsTheCurrentDirectory)
{
    HWND done = ReachDone();
    ASSERT_TRUE(done);
    EXPECT_EQ(wt::ControlText(done, IDC_INSTALL_FOLDER), install.dir);
    EXPECT_EQ(wt::ControlText(done, IDC_THANKS), "Thank you for using Quonzel !");
    sd::PostClick(done, IDOK);
    EXPECT_EQ(wt::WaitProcess(proc, 30000), 0);
}

TEST_F(DoneDialogTest, ShowsADriveRootAsItIs)
{
    HWND done = ReachDone("C:\\");
    ASSERT_TRUE(done);
    EXPECT_EQ(wt::ControlText(done, IDC_INSTALL_FOLDER), "C:\\");
    sd::PostClick(done, IDOK);
    EXPECT_EQ(wt::WaitProcess(proc, 30000), 0);
}

std::string HomePage()
{
    char text[512] = "";
    LoadStringA(GetModuleHandleA(NULL), IDS_HOME_PAGE, text, sizeof text);
    return text;
}

// Presses the button twice; the target opens each time and the dialog stays.
TEST_F(DoneDialogTest, EachButtonOpensItsTargetEveryTimeAndTheDialogStays)
{
    const std::string home = HomePage();
    ASSERT_FALSE(home.empty()) << "string 5112 missing from the resources";
    HWND done = ReachDone();
    ASSERT_TRUE(done);
    struct Case {
        int id;
        std::string viewer;
        std::string opened;  // text the started program's command line holds
    } cases[] = {
        {IDC_RUN_PROGRAM, install.program, install.dir + "\\Quonzel.exe"},
        {IDC_VIEW_LICENSE, textViewer, install.dir + "\\terms.txt"},
        {IDC_ORDER, pageViewer, install.dir + "\\buyinfo.htm"},
        {IDC_HOME_PAGE, browser, home},
    };
    for (const Case& c : cases) {
        for (size_t n = 1; n <= 2; ++n) {
            sd::PostClick(done, c.id);
            EXPECT_TRUE(wt::WaitUntil([&] { return sd::LogLines(c.viewer).size() >= n; }, 15000))
                << "button " << c.id << " press " << n << " opened nothing";
            EXPECT_TRUE(IsWindowVisible(done)) << "button " << c.id;
        }
        EXPECT_TRUE(wt::WaitNoProcessOf(c.viewer));
        std::vector<std::string> lines = sd::LogLines(c.viewer);
        EXPECT_EQ(lines.size(), 2u) << "button " << c.id;
        for (const std::string& l : lines) EXPECT_NE(l.find(c.opened), std::string::npos) << l;
    }
    sd::PostClick(done, IDOK);
    EXPECT_EQ(wt::WaitProcess(proc, 30000), 0);
}

TEST_F(DoneDialogTest, MissingTargetsOpenNothingAndTheDialogStaysAsItWas)
{
    ASSERT_TRUE(DeleteFileA(install.program.c_str()));
    ASSERT_TRUE(DeleteFileA((install.dir + "\\terms.txt").c_str()));
    HWND done = ReachDone();
    ASSERT_TRUE(done);
    const std::string folder = wt::ControlText(done, IDC_INSTALL_FOLDER);
    for (int id : {IDC_RUN_PROGRAM, IDC_VIEW_LICENSE, IDC_READ_HELP}) {  // no help file either
        sd::Click(done, id);  // handled when it returns
        EXPECT_EQ(sd::VisibleWindows(proc.pid), std::vector<HWND>{done}) << "button " << id << " showed a window";
    }
    EXPECT_TRUE(wt::WaitNoProcessOf(textViewer));
    EXPECT_TRUE(sd::LogLines(textViewer).empty());
    EXPECT_EQ(wt::ControlText(done, IDC_INSTALL_FOLDER), folder);
    sd::PostClick(done, IDOK);
    EXPECT_EQ(wt::WaitProcess(proc, 30000), 0);
}

struct EndWay {
    const char* name;
    void (*act)(HWND);
};
void PressDone(HWND done) { sd::PostClick(done, IDOK); }
const EndWay kEndWays[] = {
    {"DoneButton", PressDone},
    {"EscapeKey", sd::PressEscape},
    {"CloseBox", sd::CloseByCloseBox},
    {"CloseMessage", sd::SendClose},
};

class DoneEndTest : public DoneDialogTest, public ::testing::WithParamInterface<EndWay> {};

TEST_P(DoneEndTest, EndsTheSetupRun)
{
    HWND done = ReachDone();
    ASSERT_TRUE(done);
    GetParam().act(done);
    EXPECT_EQ(wt::WaitProcess(proc, 15000), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, DoneEndTest, ::testing::ValuesIn(kEndWays),
                         [](const ::testing::TestParamInfo<EndWay>& i) { return std::string(i.param.name); });

}  // namespace
