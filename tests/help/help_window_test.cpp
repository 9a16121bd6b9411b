// Help from the setup run's dialogs, through the real HTML Help viewer and a
// small compiled help file beside the program: the Help buttons, the F1 key
// typed as a user would, and the completion dialog's "Read help".
//
// Without a web browser engine in the test prefix the viewer shows its frame
// and contents tree but no page, so the topic it was asked for is read from
// the viewer's own trace: the program is started with Wine's "htmlhelp"
// trace on, which goes to the stderr file the test runner keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "res/resource.h"
#include "tests/support/setupdriver.h"

namespace {

const char kHelpTitle[] = "Quonzel test help";  // Title of tests/help/chm/quonzel.hhp

// The runner sends a test's stderr, and its children's, to <prefix>/../stderr.
std::string TracePath()
{
    const char* prefix = getenv("WINEPREFIX");
    if (!prefix || !*prefix) return "";
    std::string p = std::string("Z:") + prefix + "/../stderr";
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

// Topics the viewer navigated to since the reader was made: "<chm>::<topic>".
class TopicReader {
public:
    TopicReader() : path_(TracePath()), start_(wintest::ReadFileBytes(path_).size()) {}
    bool Readable() const { return !path_.empty() && wintest::FileExists(path_); }
    std::vector<std::string> Topics() const
    {
        std::string text = wintest::ReadFileBytes(path_);
        std::vector<std::string> out;
        if (text.size() < start_) return out;
        size_t at = start_;
        const std::string mark = ":NavigateToChm ";
        while ((at = text.find(mark, at)) != std::string::npos) {
            size_t end = text.find('\n', at);
            std::string line = text.substr(at + mark.size(), end - at - mark.size());
            // <object> L"<chm file>" L"<topic>", backslashes doubled
            std::string parts[2];
            size_t q = 0;
            for (int i = 0; i < 2; ++i) {
                size_t open = line.find("L\"", q);
                if (open == std::string::npos) break;
                size_t close = line.find('"', open + 2);
                while (close != std::string::npos && line[close - 1] == '\\' && line[close - 2] != '\\')
                    close = line.find('"', close + 1);
                parts[i] = line.substr(open + 2, close - open - 2);
                q = close + 1;
            }
            std::string topic = parts[0] + "::" + parts[1];
            std::string plain;
            for (size_t i = 0; i < topic.size(); ++i) {
                if (topic[i] == '\\' && i + 1 < topic.size() && topic[i + 1] == '\\') ++i;
                plain += topic[i];
            }
            out.push_back(plain);
            at = end;
        }
        return out;
    }
    bool WaitForTopics(size_t n, DWORD timeoutMs = 15000) const
    {
        return wintest::WaitUntil([&] { return Topics().size() >= n; }, timeoutMs);
    }

private:
    std::string path_;
    size_t start_;
};

void TypeF1(HWND dialog) { wintest::TypeKey(dialog, VK_F1); }

// Tab typed after other input: once the focus is on the next control, the
// dialog's own loop has handled everything typed and posted to it before (a
// window that takes the focus meanwhile does not count).
bool TypeTabAndWaitForFocusToMove(HWND dialog)
{
    // A help window may hold the focus: the dialog gets it back when made
    // the foreground window.
    SetForegroundWindow(dialog);
    HWND before = NULL;
    if (!wintest::WaitUntil([&] { return IsChild(dialog, before = wintest::FocusOnThreadOf(dialog)); }, 3000)) return false;
    HWND next = GetNextDlgTabItem(dialog, before, FALSE);
    wintest::TypeKey(dialog, VK_TAB);
    return next && next != before && wintest::WaitUntil([&] { return wintest::FocusOnThreadOf(dialog) == next; }, 10000);
}

class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setupdriver::DeleteProductKey();
        wintest::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\Links", "Programs", 0);
        install = setupdriver::MakeInstall("helpwin");
        chm = install.folder + "\\quonzel.chm";
        ASSERT_TRUE(wintest::CopyFileTo(wintest::BuildPath("tests/help/quonzel.chm"), chm));
        ASSERT_TRUE(reader.Readable()) << "no trace file at " << TracePath();
    }
    void TearDown() override
    {
        if (proc.handle) wintest::WaitProcess(proc, 100);
        wintest::RemoveTree(install.folder);
    }
    HWND StartSetup()
    {
        proc = setupdriver::StartSetup(install, "/setup", "", {"WINEDEBUG=trace+htmlhelp"});
        return setupdriver::WaitForSetupDialog(proc.pid);
    }
    HWND ReachDone()
    {
        HWND setup = StartSetup();
        if (!setup) return nullptr;
        setupdriver::PostClick(setup, IDOK);
        return setupdriver::WaitForDoneDialog(proc.pid);
    }
    std::string Topic(const char* name) { return chm + "::/html/" + name + ".htm"; }
    // The viewer shows the help file's window and was asked for exactly these topics.
    void ExpectHelpShown(HWND dialog, const std::vector<std::string>& topics)
    {
        HWND help = wintest::WaitForHelpWindow(proc.pid);
        ASSERT_TRUE(help) << "no help window";
        EXPECT_EQ(wintest::WindowText(help), kHelpTitle);
        ExpectTopics(dialog, topics);
    }
    // The viewer was asked for exactly these topics from dialog: once they
    // came, a Tab the dialog handles shows that no further request is on its way.
    void ExpectTopics(HWND dialog, const std::vector<std::string>& topics)
    {
        EXPECT_TRUE(reader.WaitForTopics(topics.size()));
        EXPECT_TRUE(TypeTabAndWaitForFocusToMove(dialog));
        EXPECT_EQ(reader.Topics(), topics);
    }
    // A help window may hold the keyboard focus: close the dialog itself.
    void EndSetupRun(HWND dialog)
    {
        setupdriver::SendClose(dialog);
        EXPECT_EQ(wintest::WaitProcess(proc, 15000), 0);
    }
    installation::Installation install;
    std::string chm;
    TopicReader reader;
    wintest::Process proc;
};

TEST_F(HelpWindowTest, SetupHelpButtonOpensTheIntegrationSettingsTopic)
{
    HWND dlg = StartSetup();
    ASSERT_TRUE(dlg);
    setupdriver::PostClick(dlg, IDC_HELP_BUTTON);
    ExpectHelpShown(dlg, {Topic("HELPIntegrationSettings")});
    EXPECT_TRUE(IsWindow(dlg));
    EndSetupRun(dlg);
}

TEST_F(HelpWindowTest, SetupF1OpensTheIntegrationSettingsTopic)
{
    HWND dlg = StartSetup();
    ASSERT_TRUE(dlg);
    TypeF1(dlg);
    ExpectHelpShown(dlg, {Topic("HELPIntegrationSettings")});
    EndSetupRun(dlg);
}

TEST_F(HelpWindowTest, ContextItemsHelpButtonAndF1OpenTheContextItemsTopic)
{
    HWND dlg = StartSetup();
    ASSERT_TRUE(dlg);
    setupdriver::PostClick(dlg, IDC_CONTEXT_ITEMS);
    HWND items = setupdriver::WaitForContextItems(proc.pid);
    ASSERT_TRUE(items);
    setupdriver::PostClick(items, IDC_HELP_BUTTON);
    ExpectHelpShown(items, {Topic("HELPContextItems")});
    TypeF1(items);
    ExpectTopics(items, {Topic("HELPContextItems"), Topic("HELPContextItems")});
    EXPECT_TRUE(IsWindow(items)) << "help ended the dialog";
    setupdriver::PostClick(items, IDCANCEL);
    ASSERT_TRUE(wintest::WaitWindowGone(items));
    EndSetupRun(dlg);
}

TEST_F(HelpWindowTest, ReadHelpOpensTheTableOfContentsEachTime)
{
    HWND done = ReachDone();
    ASSERT_TRUE(done);
    setupdriver::PostClick(done, IDC_READ_HELP);
    // The table of contents: the help file without a topic, shown at the
    // default topic its project names ("html/contents.htm").
    ExpectHelpShown(done, {chm + "::html/contents.htm"});
    setupdriver::PostClick(done, IDC_READ_HELP);
    EXPECT_TRUE(reader.WaitForTopics(2));
    EXPECT_TRUE(TypeTabAndWaitForFocusToMove(done));
    EXPECT_EQ(reader.Topics().size(), 2u);
    EXPECT_TRUE(IsWindowVisible(done));
    setupdriver::PostClick(done, IDOK);
    EXPECT_EQ(wintest::WaitProcess(proc, 15000), 0);
}

TEST_F(HelpWindowTest, F1InTheCompletionDialogOpensNothing)
{
    HWND done = ReachDone();
    ASSERT_TRUE(done);
    TypeF1(done);
    EXPECT_TRUE(TypeTabAndWaitForFocusToMove(done));
    EXPECT_TRUE(wintest::HelpWindows(proc.pid).empty());
    EXPECT_TRUE(reader.Topics().empty());
    EXPECT_TRUE(IsWindowVisible(done));
    setupdriver::PostClick(done, IDOK);
    EXPECT_EQ(wintest::WaitProcess(proc, 15000), 0);
}

TEST_F(HelpWindowTest, WithoutAHelpFileHelpShowsNothingAndTheDialogGoesOn)
{
    ASSERT_TRUE(DeleteFileA(chm.c_str()));
    HWND dlg = StartSetup();
    ASSERT_TRUE(dlg);
    setupdriver::PostClick(dlg, IDC_HELP_BUTTON);
    // The click focuses the button before it asks for help; the Tab after F1
    // then moves on only once both requests were handled.
    EXPECT_TRUE(wintest::WaitUntil([&] { return wintest::FocusOnThreadOf(dlg) == GetDlgItem(dlg, IDC_HELP_BUTTON); }, 10000));
    TypeF1(dlg);
    EXPECT_TRUE(TypeTabAndWaitForFocusToMove(dlg));
    EXPECT_TRUE(wintest::HelpWindows(proc.pid).empty());
    EXPECT_TRUE(reader.Topics().empty());
    setupdriver::Click(dlg, IDC_SELECT_ALL);
    EXPECT_TRUE(setupdriver::IsChecked(dlg, IDC_TYPE_JAR));
    EndSetupRun(dlg);
}

// The program runs elevated: a viewer planted beside it must not be loaded.
TEST_F(HelpWindowTest, AViewerPlantedBesideTheProgramIsNotLoaded)
{
    const std::string planted = install.folder + "\\hhctrl.ocx";
    ASSERT_TRUE(wintest::CopyFileTo(wintest::BuildPath("tests/help/hhctrl.ocx"), planted));
    // Wine prefers its own viewer; let both programs prefer a copy found on
    // the search path, as Windows does, so that a bare-name load from that
    // folder would pick the planted one.
    for (const char* exe : {"bare_load.exe", "uninstall.exe"})
        wintest::WriteString(HKEY_CURRENT_USER, std::string("Software\\Wine\\AppDefaults\\") + exe + "\\DllOverrides",
                        "hhctrl.ocx", "native,builtin");
    ASSERT_TRUE(wintest::CopyFileTo(wintest::BuildPath("tests/help/bare_load.exe"), install.folder + "\\bare_load.exe"));
    wintest::RunProcess(wintest::Quote(install.folder + "\\bare_load.exe"), install.folder);
    ASSERT_TRUE(wintest::FileExists(planted + ".loaded")) << "the planted viewer cannot show anything here";
    ASSERT_TRUE(DeleteFileA((planted + ".loaded").c_str()));

    HWND dlg = StartSetup();
    ASSERT_TRUE(dlg);
    setupdriver::PostClick(dlg, IDC_HELP_BUTTON);
    ExpectHelpShown(dlg, {Topic("HELPIntegrationSettings")});
    EXPECT_FALSE(wintest::FileExists(planted + ".loaded"));
    EndSetupRun(dlg);
    wintest::ClearWineVersion("bare_load.exe");
    wintest::ClearWineVersion("uninstall.exe");
}

}  // namespace
