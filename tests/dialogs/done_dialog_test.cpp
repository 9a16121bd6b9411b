// The completion dialog after a confirmed setup: the folder it shows, the
// ways it ends, and the programs and documents its buttons open.
#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/support/setupdriver.h"

namespace {

class DoneDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setupdriver::DeleteProductKey();
        // No program group: the folder it would open is another test's business.
        wintest::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\Links", "Programs", 0);
        install = setupdriver::MakeInstall("donedlg");
        viewers = wintest::MakeTempDir("donedlg-viewers");
        // One viewer per kind of target, each with its own log, so the log that grows tells which
        // association a button went through.
        textViewer = setupdriver::MakeViewer(viewers, "txtviewer.exe");
        pageViewer = setupdriver::MakeViewer(viewers, "htmviewer.exe");
        browser = setupdriver::MakeViewer(viewers, "browser.exe");
        setupdriver::RegisterOpenCommand(".txt", "QzTest.Text", textViewer);
        setupdriver::RegisterOpenCommand(".htm", "QzTest.Page", pageViewer);
        // Both schemes lead to the same viewer, so the home page check works whether its address
        // is http or https.
        setupdriver::RegisterClassOpen("http", browser);
        setupdriver::RegisterClassOpen("https", browser);
    }
    void TearDown() override
    {
        // The handle is null when a test stopped before ReachDone. The wait comes before the
        // removals because Windows won't delete the file of a running program.
        if (proc.handle) wintest::WaitProcess(proc, 100);
        wintest::RemoveTree(install.folder);
        wintest::RemoveTree(viewers);
    }
    // Confirms the setup dialog with OK and returns the completion dialog that follows. The result
    // is null when the setup dialog never came up, so callers assert on it before using it.
    HWND ReachDone(const std::string& currentDir = "")
    {
        proc = setupdriver::StartSetup(install, "/setup", currentDir);
        HWND setup = setupdriver::WaitForSetupDialog(proc.pid);
        if (!setup) return nullptr;
        setupdriver::PostClick(setup, IDOK);
        return setupdriver::WaitForDoneDialog(proc.pid);
    }
    installation::Installation install;
    std::string viewers, textViewer, pageViewer, browser;
    wintest::Process proc;
};

TEST_F(DoneDialogTest, ShowsTheCurrentDirectory)
{
    HWND done = ReachDone();
    ASSERT_TRUE(done);
    EXPECT_EQ(wintest::ControlText(done, IDC_INSTALL_FOLDER), install.folder);
    EXPECT_EQ(wintest::ControlText(done, IDC_THANKS), "Thank you for using Quonzel !");
    // Enter presses Done: it is drawn as the default button.
    EXPECT_EQ(GetWindowLongA(GetDlgItem(done, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    setupdriver::PostClick(done, IDOK);
    EXPECT_EQ(wintest::WaitProcess(proc, 30000), 0);
}

TEST_F(DoneDialogTest, ShowsADriveRootAsItIs)
{
    HWND done = ReachDone("C:\\");
    ASSERT_TRUE(done);
    EXPECT_EQ(wintest::ControlText(done, IDC_INSTALL_FOLDER), "C:\\");
    setupdriver::PostClick(done, IDOK);
    EXPECT_EQ(wintest::WaitProcess(proc, 30000), 0);
}

// "R&D Tools" is a folder name, not a mnemonic: shown as named (an
// underlined D and no "&" was the old label), and a long path is cut in
// its middle with "..." rather than at its end without a sign.
TEST_F(DoneDialogTest, ShowsAFolderWithAnAmpersandAsItIsNamed)
{
    const std::string parent = wintest::MakeTempDir("donedlg-amp");
    const std::string folder = parent + "\\R&D Tools\\Quonzel archiver for the whole research department";
    // CreateDirectoryA makes one level at a time, so "R&D Tools" has to exist before the folder
    // inside it.
    ASSERT_TRUE(CreateDirectoryA((parent + "\\R&D Tools").c_str(), NULL));
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
    HWND done = ReachDone(folder);
    ASSERT_TRUE(done);
    EXPECT_EQ(wintest::ControlText(done, IDC_INSTALL_FOLDER), folder);
    // The control's text reads back whole however it is drawn, so the comparison above can't show
    // a swallowed "&" or a cut path. The styles decide the drawing.
    const LONG style = GetWindowLongA(GetDlgItem(done, IDC_INSTALL_FOLDER), GWL_STYLE);
    EXPECT_TRUE(style & SS_NOPREFIX) << std::hex << style;
    // The ellipsis styles are values within a mask, not separate bits: SS_WORDELLIPSIS contains
    // the SS_PATHELLIPSIS bit, and a plain & would accept it too.
    EXPECT_EQ(style & SS_ELLIPSISMASK, SS_PATHELLIPSIS) << std::hex << style;
    setupdriver::PostClick(done, IDOK);
    EXPECT_EQ(wintest::WaitProcess(proc, 30000), 0);
    // TearDown doesn't know this folder. It was the program's current directory, which Windows
    // keeps from being removed until the process has ended.
    wintest::RemoveTree(parent);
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
    // An empty address has to stop the test here: find("") succeeds at position 0, so the check of
    // the browser's log would pass for any line.
    const std::string home = HomePage();
    ASSERT_FALSE(home.empty()) << "string 5112 missing from the resources";
    HWND done = ReachDone();
    ASSERT_TRUE(done);
    struct Case {
        int id;
        std::string viewer;
        std::string opened;  // text the started program's command line holds
    } cases[] = {
        {IDC_RUN_PROGRAM, install.mainProgram, install.folder + "\\Quonzel.exe"},
        {IDC_VIEW_LICENSE, textViewer, install.folder + "\\terms.txt"},
        {IDC_ORDER, pageViewer, install.folder + "\\buyinfo.htm"},
        {IDC_HOME_PAGE, browser, home},
    };
    for (const Case& c : cases) {
        for (size_t n = 1; n <= 2; ++n) {
            setupdriver::PostClick(done, c.id);
            // The log keeps the lines of earlier presses, so press 2 waits for two lines and can't
            // be satisfied by the one from press 1.
            EXPECT_TRUE(wintest::WaitUntil([&] { return setupdriver::LogLines(c.viewer).size() >= n; }, 15000))
                << "button " << c.id << " press " << n << " opened nothing";
            EXPECT_TRUE(IsWindowVisible(done)) << "button " << c.id;
        }
        // The waits above accept extra lines. Once the started programs have ended the log is
        // final, and exactly 2 lines rules out a press that opened its target twice.
        EXPECT_TRUE(wintest::WaitNoProcessOf(c.viewer));
        std::vector<std::string> lines = setupdriver::LogLines(c.viewer);
        EXPECT_EQ(lines.size(), 2u) << "button " << c.id;
        for (const std::string& l : lines) EXPECT_NE(l.find(c.opened), std::string::npos) << l;
    }
    setupdriver::PostClick(done, IDOK);
    EXPECT_EQ(wintest::WaitProcess(proc, 30000), 0);
}

TEST_F(DoneDialogTest, MissingTargetsOpenNothingAndTheDialogStaysAsItWas)
{
    ASSERT_TRUE(DeleteFileA(install.mainProgram.c_str()));
    ASSERT_TRUE(DeleteFileA((install.folder + "\\terms.txt").c_str()));
    HWND done = ReachDone();
    ASSERT_TRUE(done);
    const std::string folder = wintest::ControlText(done, IDC_INSTALL_FOLDER);
    for (int id : {IDC_RUN_PROGRAM, IDC_VIEW_LICENSE, IDC_READ_HELP}) {  // no help file either
        setupdriver::Click(done, id);  // handled when it returns
        // The list has to hold the completion dialog alone, so an error message box would fail the
        // comparison as a second entry.
        EXPECT_EQ(setupdriver::VisibleWindows(proc.pid), std::vector<HWND>{done})
            << "button " << id << " showed a window";
    }
    // A viewer that was started could still be about to write its line, so the log is read only
    // after none is running.
    EXPECT_TRUE(wintest::WaitNoProcessOf(textViewer));
    EXPECT_TRUE(setupdriver::LogLines(textViewer).empty());
    EXPECT_EQ(wintest::ControlText(done, IDC_INSTALL_FOLDER), folder);
    setupdriver::PostClick(done, IDOK);
    EXPECT_EQ(wintest::WaitProcess(proc, 30000), 0);
}

// One way to end the dialog. The name becomes part of the test's name, where GoogleTest wants
// letters and digits only, and no duplicates.
struct EndWay {
    const char* name;
    void (*act)(HWND);
};
// Fixes the button id so that the click fits the one-argument signature of act.
void PressDone(HWND done) { setupdriver::PostClick(done, IDOK); }
const EndWay kEndWays[] = {
    {"DoneButton", PressDone},
    {"EscapeKey", setupdriver::PressEscape},
    {"CloseBox", setupdriver::CloseByCloseBox},
    {"CloseMessage", setupdriver::SendClose},
};

// Adds GetParam to the fixture above. SetUp and TearDown run for each entry of kEndWays, so every
// way of ending gets its own process.
class DoneEndTest : public DoneDialogTest, public ::testing::WithParamInterface<EndWay> {};

TEST_P(DoneEndTest, EndsTheSetupRun)
{
    HWND done = ReachDone();
    ASSERT_TRUE(done);
    GetParam().act(done);
    EXPECT_EQ(wintest::WaitProcess(proc, 15000), 0);
}

// The lambda puts the entry's name in place of the default index, giving for example
// Ways/DoneEndTest.EndsTheSetupRun/EscapeKey.
INSTANTIATE_TEST_SUITE_P(Ways, DoneEndTest, ::testing::ValuesIn(kEndWays),
                         [](const ::testing::TestParamInfo<EndWay>& i) { return std::string(i.param.name); });

}  // namespace
