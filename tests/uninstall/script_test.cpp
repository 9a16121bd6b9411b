// The self-removal script as written and as started: its exact text, the
// interpreter's command line, the system's interpreter when COMSPEC is
// missing, and the warning when the program file cannot be deleted or the
// interpreter cannot be started.
#include <gtest/gtest.h>
#include "tests/support/boxicon.h"
#include "tests/support/installation.h"
#include "tests/support/inuse.h"

namespace {

class UninstallScript : public ::testing::Test {
protected:
    void SetUp() override { installation::RemoveStaleScript(); }
    void TearDown() override
    {
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        if (!install.root.empty()) wintest::RemoveTree(install.root);
        for (const std::string& f : extra) DeleteFileA(f.c_str());
        for (const std::string& a : installation::AsideFolders()) wintest::RemoveTree(a);
        installation::RemoveStaleScript();
    }
    // Where the program file is when its script takes it: on NT the run
    // moves it into a folder of its own that only administrators may change.
    std::string ScriptsProgram() const
    {
        if (wintest::Is9xUnderTest()) return install.program;
        return installation::TheAsideFolder() + "\\1_uninstall.exe";
    }
    std::string ScriptsFolder() const
    {
        return wintest::Is9xUnderTest() ? install.folder : installation::TheAsideFolder();
    }
    installation::Installation install;
    HANDLE held = INVALID_HANDLE_VALUE;
    std::vector<std::string> extra;
};

std::string SystemFolder()
{
    char buf[MAX_PATH];
    GetSystemDirectoryA(buf, MAX_PATH);
    return buf;
}

// The script as the interpreter must get it, written out here by hand. On
// NT it starts nothing from the folder: twenty tries a second apart.
std::string ExpectedScript(const std::string& p, const std::string& f, const std::string& b, bool ninex)
{
    if (!ninex)
        return "@echo off\r\nset qzTries=0\r\n:retry\r\nif exist \"" + p + "\\*\" goto done\r\ndel \"" + p +
               "\"\r\nif not exist \"" + p + "\" goto done\r\nset /a qzTries+=1\r\nif %qzTries% geq 20 goto done\r\n\"" +
               SystemFolder() + "\\ping.exe\" -n 2 127.0.0.1 >nul\r\ngoto retry\r\n:done\r\nrd \"" + f + "\"";
    std::string s = "@echo off\r\nstart /wait \"" + p + "\" /wait\r\n";
    for (int i = 0; i < 5; ++i)
        s += "del \"" + p + "\"\r\nrd \"" + f + "\"\r\nif not exist \"" + p + "\" goto done\r\n";
    return s + ":done\r\nif exist \"" + p + "\" \"" + p + "\" /warning\r\ndel \"" + b + "\"";
}

// The one script of the run, "" when there is none or more.
std::string TheScript()
{
    std::vector<std::string> scripts = installation::Scripts();
    return scripts.size() == 1 ? scripts[0] : "";
}

std::string WindowsFolder()
{
    char buf[MAX_PATH];
    GetWindowsDirectoryA(buf, MAX_PATH);
    return buf;
}

// Records how it was started; in a folder with blanks, under the name cmd.exe.
std::string MakeStartRecorder(const installation::Installation& i)
{
    std::string dir = i.root + "\\Shell Dir";
    CreateDirectoryA(dir.c_str(), NULL);
    std::string path = dir + "\\cmd.exe";
    wintest::CopyFileTo(wintest::BuildPath("tests/uninstall/interpreter.exe"), path);
    return path;
}

TEST_F(UninstallScript, ScriptIsWrittenExactlyAndStartedHiddenWithTheInterpreterOfComspec)
{
    install = installation::MakeInstallation("text", "Quonzel.exe\r\n");
    const std::string recorder = MakeStartRecorder(install);
    // The recorder keeps running until this is set: on NT the script lives
    // only as long as its interpreter.
    const std::string event = "qz-script-text-" + std::to_string(GetCurrentProcessId());
    HANDLE go = CreateEventA(NULL, TRUE, FALSE, event.c_str());
    wintest::Process p = wintest::StartProcess(wintest::Quote(install.program) + " /s", install.folder,
                                               {"COMSPEC=" + recorder, "QZ_HOLDER_EVENT=" + event});
    ASSERT_EQ(wintest::WaitProcess(p), 0);
    ASSERT_TRUE(wintest::WaitUntil([&] { return !installation::RecordedCommandLines(recorder).empty(); }));

    const std::string started = installation::RecordedCommandLines(recorder);
    const std::string script = TheScript();
    ASSERT_NE(script, "") << "no script of the run's own name";
    const std::string scriptName = script.substr(script.rfind('\\') + 1);
    EXPECT_TRUE(installation::IsScriptName(scriptName)) << scriptName;
    if (wintest::Is9xUnderTest()) {
        // Standard handles on the NUL device, which is a character device.
        const std::string commandLine = recorder + " /c \"" + script + "\"\r\n";
        EXPECT_EQ(started.substr(0, started.find(" cwd=")), commandLine + "flags=100 show=0 stdout=char");
        // It inherits the current directory: the folder's parent, or it could never remove the folder.
        EXPECT_EQ(started.substr(started.find(" cwd=")), " cwd=" + install.root + "\r\n");
    } else {
        // The script by a name no path can spoil, from the temporary folder;
        // cmd's documented form for a quoted command: /s with outer quotes.
        const std::string commandLine = recorder + " /d /s /v:off /c \"\".\\" + scriptName + "\"\"\r\n";
        // Hidden, and its standard handles on the NUL device: nothing of it
        // reaches the caller's output.
        EXPECT_EQ(started.substr(0, started.find(" cwd=")), commandLine + "flags=101 show=0 stdout=char");
        std::string temporary = installation::TempFolder();
        temporary.pop_back();  // the current directory has no trailing backslash
        EXPECT_EQ(started.substr(started.find(" cwd=")), " cwd=" + temporary + "\r\n");
    }
    const std::string text = wintest::ReadFileBytes(script);
    EXPECT_EQ(text, ExpectedScript(ScriptsProgram(), ScriptsFolder(), script, wintest::Is9xUnderTest()));
    int lines = 1;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, wintest::Is9xUnderTest() ? 20 : 12);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    // The recorder ran nothing: the program file is still there; on NT the
    // folder, empty without it, went with the run.
    EXPECT_TRUE(wintest::FileExists(ScriptsProgram()));
    EXPECT_EQ(wintest::FileExists(install.folder), wintest::Is9xUnderTest());
    EXPECT_FALSE(wintest::FileExists(installation::In(install, "Quonzel.exe")));
    SetEvent(go);
    CloseHandle(go);
    if (!wintest::Is9xUnderTest()) EXPECT_TRUE(installation::WaitScriptGone(10000)) << "the script outlives its interpreter";
}

TEST_F(UninstallScript, MissingComspecStartsTheSystemsOwnInterpreter)
{
    install = installation::MakeInstallation("nocomspec", "Quonzel.exe\r\nuninstall.exe\r\n");
    if (wintest::Is9xUnderTest()) {
        // Wine has no COMMAND.COM: a recorder in its place shows the start.
        const std::string command = WindowsFolder() + "\\COMMAND.COM";
        ASSERT_TRUE(wintest::CopyFileTo(wintest::BuildPath("tests/doubles/recorder.exe"), command));
        extra = {command, command + ".log"};
        wintest::Process p =
            wintest::StartProcess(wintest::Quote(install.program) + " /s", install.folder, {"COMSPEC="});
        ASSERT_EQ(wintest::WaitProcess(p), 0);
        ASSERT_TRUE(wintest::WaitUntil([&] { return !installation::RecordedCommandLines(command).empty(); }));
        const std::string script = TheScript();
        EXPECT_NE(script, "");
        EXPECT_EQ(installation::RecordedCommandLines(command), command + " /c \"" + script + "\"\r\n");
        return;
    }
    wintest::Process p = wintest::StartProcess(wintest::Quote(install.program) + " /s", install.folder, {"COMSPEC="});
    ASSERT_EQ(wintest::WaitProcess(p), 0);
    ASSERT_TRUE(installation::WaitScriptGone());
    EXPECT_FALSE(wintest::FileExists(install.program));
    EXPECT_FALSE(wintest::FileExists(install.folder));
}

// An interpreter that cannot be started: the user is told to delete the
// program file by hand, and no script is left behind to run later.
TEST_F(UninstallScript, InterpreterThatCannotStartLeavesNoScriptAndTellsTheUser)
{
    install = installation::MakeInstallation("nostart", "Quonzel.exe\r\n");
    const std::string missing = install.root + "\\Missing\\cmd.exe";
    wintest::Process p =
        wintest::StartProcess(wintest::Quote(install.program), install.folder, {"COMSPEC=" + missing});
    ASSERT_TRUE(p.handle);
    ASSERT_TRUE(inuse::ConfirmUninstall(p));
    // The rest is gone, as told before the script is tried; then the warning.
    HWND done = installation::WaitForCompletionBox(p.pid, 30000);
    ASSERT_TRUE(done) << "no word about the end";
    EXPECT_EQ(wintest::BoxText(done), "Quonzel was removed from this computer.");
    wintest::PressButton(done, IDOK);
    ASSERT_TRUE(wintest::WaitWindowGone(done));
    HWND box = installation::WaitForEndOrUninstallBox(p);
    ASSERT_TRUE(box) << "no word about the program file left";
    EXPECT_EQ(wintest::BoxText(box), "Uninstall completed\nYou should delete " + ScriptsProgram() +
                                         " manually\nThe helper that deletes it could not be started.");
    EXPECT_EQ(boxicon::ShownIcon(box), "warning");
    wintest::PressButton(box, IDOK);
    ASSERT_EQ(wintest::WaitProcess(p), 1603) << "the program file is left";
    EXPECT_EQ(installation::Scripts(), std::vector<std::string>{});
    EXPECT_TRUE(wintest::FileExists(ScriptsProgram()));
    EXPECT_FALSE(wintest::FileExists(installation::In(install, "Quonzel.exe")));
}

TEST_F(UninstallScript, ProgramInADriveRootIsStillRemovedWhileTheRootStays)
{
    // Not a folder of its own: the drive root is the installation folder.
    install.root = wintest::MakeTempDir("root-helpers");
    install.folder = "C:";
    install.program = "C:\\uninstall.exe";
    extra = {"C:\\uninstall.exe", "C:\\Quonzel.exe", "C:\\Uninstall.lst", "C:\\rootdoc.txt"};
    ASSERT_TRUE(wintest::CopyFileTo(wintest::ProgramPath(), install.program));
    ASSERT_TRUE(wintest::CopyFileTo(wintest::BuildPath("tests/doubles/recorder.exe"), "C:\\Quonzel.exe"));
    ASSERT_TRUE(wintest::WriteFileBytes("C:\\rootdoc.txt", "doc"));
    ASSERT_TRUE(wintest::WriteFileBytes("C:\\Uninstall.lst", "Quonzel.exe\r\nrootdoc.txt\r\nuninstall.exe\r\n"));
    wintest::Process p = installation::StartProgram(install, " /s");
    ASSERT_EQ(wintest::WaitProcess(p), 0);
    ASSERT_TRUE(installation::WaitScriptDone(install));
    EXPECT_FALSE(wintest::FileExists("C:\\Quonzel.exe"));
    EXPECT_FALSE(wintest::FileExists("C:\\rootdoc.txt"));
    EXPECT_FALSE(wintest::FileExists("C:\\Uninstall.lst"));
    EXPECT_EQ(wintest::FileExists(install.program), wintest::Is9xUnderTest()) << "only a real interpreter deletes it";
    EXPECT_TRUE(wintest::FileExists("C:\\windows"));
}

TEST_F(UninstallScript, PercentSignsInTheFolderNameReachTheInterpreterAsThemselves)
{
    if (wintest::Is9xUnderTest()) GTEST_SKIP() << "Wine has no 9x command interpreter to run the script";
    install = installation::MakeInstallation("percent", "Quonzel.exe\r\nuninstall.exe\r\n", "Quonzel 100% %OS% Folder");
    ASSERT_TRUE(installation::RunSilentUninstall(install));
    EXPECT_FALSE(wintest::FileExists(install.program));
    EXPECT_FALSE(wintest::FileExists(install.folder));
}

// Held by another process without delete sharing, the program file can
// neither go nor leave its folder: the program tells the user itself
// before it ends and starts no script, which could only act by the path
// others may change by then (on NT no program is started from the folder
// either). Released later, it is still there to be deleted by hand.
TEST_F(UninstallScript, ProgramFileHeldByOthersIsReportedByTheProgramBeforeItEnds)
{
    if (wintest::Is9xUnderTest()) GTEST_SKIP() << "Wine has no 9x command interpreter to run the script";
    install = installation::MakeInstallation("warning", "Quonzel.exe\r\nuninstall.exe\r\n");
    held = CreateFileA(install.program.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    wintest::Process p = installation::StartProgram(install, "");
    ASSERT_TRUE(inuse::ConfirmUninstall(p));
    HWND box = installation::WaitForEndOrUninstallBox(p);
    ASSERT_TRUE(box) << "the program ended without a word";
    // No completion message first: this warning is the end.
    EXPECT_EQ(wintest::BoxText(box),
              "Uninstall completed\nYou should delete " + install.program + " manually\nAnother program is using it.");
    EXPECT_EQ(boxicon::ShownIcon(box), "warning");
    wintest::PressButton(box, IDOK);
    ASSERT_EQ(wintest::WaitProcess(p), 1603) << "the program file outlives the run";
    EXPECT_FALSE(wintest::FileExists(installation::In(install, "Quonzel.exe")));
    CloseHandle(held);
    held = INVALID_HANDLE_VALUE;
    EXPECT_EQ(installation::Scripts(), std::vector<std::string>{});
    EXPECT_TRUE(wintest::FileExists(install.program)) << "told to delete it by hand, the user finds it";
}

}  // namespace
