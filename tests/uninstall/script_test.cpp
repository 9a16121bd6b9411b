// The self-removal script as written and as started: its exact text, the
// interpreter's command line, the system's interpreter when COMSPEC is
// missing, and the warning when the program file cannot be deleted.
#include <gtest/gtest.h>
#include "tests/uninstall/installation.h"

namespace {

class UninstallScript : public ::testing::Test {
protected:
    void SetUp() override { ui::RemoveStaleScript(); }
    void TearDown() override
    {
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        if (!install.root.empty()) wt::RemoveTree(install.root);
        for (const std::string& f : extra) DeleteFileA(f.c_str());
        ui::RemoveStaleScript();
    }
    ui::Installation install;
    HANDLE held = INVALID_HANDLE_VALUE;
    std::vector<std::string> extra;
};

// The script as the interpreter must get it, written out here by hand.
std::string ExpectedScript(const std::string& p, const std::string& f, const std::string& b, bool ninex)
{
    std::string s = (ninex ? "start /wait \"" : "\"") + p + "\" /wait\r\n";
    for (int i = 0; i < 5; ++i)
        s += "del \"" + p + "\"\r\nrd \"" + f + "\"\r\nif not exist \"" + p + "\" goto done\r\n";
    return s + ":done\r\nif exist \"" + p + "\" \"" + p + "\" /warning\r\ndel \"" + b + "\"";
}

std::string WindowsFolder()
{
    char buf[MAX_PATH];
    GetWindowsDirectoryA(buf, MAX_PATH);
    return buf;
}

// Records how it was started; in a folder with blanks, under the name cmd.exe.
std::string MakeStartRecorder(const ui::Installation& i)
{
    std::string dir = i.root + "\\Shell Dir";
    CreateDirectoryA(dir.c_str(), NULL);
    std::string path = dir + "\\cmd.exe";
    wt::CopyFileTo(wt::BuildPath("tests/uninstall/interpreter.exe"), path);
    return path;
}

TEST_F(UninstallScript, ScriptIsWrittenExactlyAndStartedHiddenWithTheInterpreterOfComspec)
{
    install = ui::MakeInstallation("text", "Quonzel.exe\r\n");
    const std::string recorder = MakeStartRecorder(install);
    wt::Process p = wt::StartProcess(wt::Quote(install.program) + " /s", install.folder, {"COMSPEC=" + recorder});
    ASSERT_EQ(wt::WaitProcess(p), 0);
    ASSERT_TRUE(wt::WaitUntil([&] { return !ui::RecordedCommandLines(recorder).empty(); }));

    const std::string started = ui::RecordedCommandLines(recorder);
    if (wt::Is9xUnderTest()) {
        // Standard handles on the NUL device, which is a character device.
        const std::string commandLine = recorder + " /c \"" + ui::ScriptPath() + "\"\r\n";
        EXPECT_EQ(started.substr(0, started.find(" cwd=")), commandLine + "flags=100 show=0 stdout=char");
    } else {
        // The script by a name no path can spoil, from the temporary folder;
        // cmd's documented form for a quoted command: /s with outer quotes.
        const std::string commandLine = recorder + " /d /s /v:off /c \"\".\\Uninstall_Kvx.Bat\"\"\r\n";
        EXPECT_EQ(started.substr(0, started.find("stdout=")), commandLine + "flags=1 show=0 ");
        std::string temporary = ui::TempFolder();
        temporary.pop_back();  // the current directory has no trailing backslash
        EXPECT_EQ(started.substr(started.find(" cwd=")), " cwd=" + temporary + "\r\n");
    }
    const std::string script = wt::ReadFileBytes(ui::ScriptPath());
    EXPECT_EQ(script, ExpectedScript(install.program, install.folder, ui::ScriptPath(), wt::Is9xUnderTest()));
    int lines = 1;
    for (char c : script) lines += c == '\n';
    EXPECT_EQ(lines, 19);
    EXPECT_EQ(script.find("\n\n"), std::string::npos);
    // The recorder ran nothing: the program file is still there.
    EXPECT_TRUE(wt::FileExists(install.program));
    EXPECT_FALSE(wt::FileExists(ui::In(install, "Quonzel.exe")));
}

TEST_F(UninstallScript, MissingComspecStartsTheSystemsOwnInterpreter)
{
    install = ui::MakeInstallation("nocomspec", "Quonzel.exe\r\nuninstall.exe\r\n");
    if (wt::Is9xUnderTest()) {
        // Wine has no COMMAND.COM: a recorder in its place shows the start.
        const std::string command = WindowsFolder() + "\\COMMAND.COM";
        ASSERT_TRUE(wt::CopyFileTo(wt::BuildPath("tests/doubles/recorder.exe"), command));
        extra = {command, command + ".log"};
        wt::Process p = wt::StartProcess(wt::Quote(install.program) + " /s", install.folder, {"COMSPEC="});
        ASSERT_EQ(wt::WaitProcess(p), 0);
        ASSERT_TRUE(wt::WaitUntil([&] { return !ui::RecordedCommandLines(command).empty(); }));
        EXPECT_EQ(ui::RecordedCommandLines(command), command + " /c \"" + ui::ScriptPath() + "\"\r\n");
        EXPECT_TRUE(wt::FileExists(ui::ScriptPath()));
        return;
    }
    wt::Process p = wt::StartProcess(wt::Quote(install.program) + " /s", install.folder, {"COMSPEC="});
    ASSERT_EQ(wt::WaitProcess(p), 0);
    ASSERT_TRUE(ui::WaitScriptGone());
    EXPECT_FALSE(wt::FileExists(install.program));
    EXPECT_FALSE(wt::FileExists(install.folder));
}

TEST_F(UninstallScript, ProgramInADriveRootIsStillRemovedWhileTheRootStays)
{
    // Not a folder of its own: the drive root is the installation folder.
    install.root = wt::MakeTempDir("root-helpers");
    install.folder = "C:";
    install.program = "C:\\uninstall.exe";
    extra = {"C:\\uninstall.exe", "C:\\Quonzel.exe", "C:\\Uninstall.lst", "C:\\rootdoc.txt"};
    ASSERT_TRUE(wt::CopyFileTo(wt::ProgramPath(), install.program));
    ASSERT_TRUE(wt::CopyFileTo(wt::BuildPath("tests/doubles/recorder.exe"), "C:\\Quonzel.exe"));
    ASSERT_TRUE(wt::WriteFileBytes("C:\\rootdoc.txt", "doc"));
    ASSERT_TRUE(wt::WriteFileBytes("C:\\Uninstall.lst", "Quonzel.exe\r\nrootdoc.txt\r\nuninstall.exe\r\n"));
    wt::Process p = ui::StartProgram(install, " /s");
    ASSERT_EQ(wt::WaitProcess(p), 0);
    ASSERT_TRUE(ui::WaitScriptDone(install));
    EXPECT_FALSE(wt::FileExists("C:\\Quonzel.exe"));
    EXPECT_FALSE(wt::FileExists("C:\\rootdoc.txt"));
    EXPECT_FALSE(wt::FileExists("C:\\Uninstall.lst"));
    EXPECT_EQ(wt::FileExists(install.program), wt::Is9xUnderTest()) << "only a real interpreter deletes it";
    EXPECT_TRUE(wt::FileExists("C:\\windows"));
}

TEST_F(UninstallScript, PercentSignsInTheFolderNameReachTheInterpreterAsThemselves)
{
    if (wt::Is9xUnderTest()) GTEST_SKIP() << "Wine has no 9x command interpreter to run the script";
    install = ui::MakeInstallation("percent", "Quonzel.exe\r\nuninstall.exe\r\n", "Quonzel 100% %OS% Folder");
    ASSERT_TRUE(ui::RunSilentUninstall(install));
    EXPECT_FALSE(wt::FileExists(install.program));
    EXPECT_FALSE(wt::FileExists(install.folder));
}

TEST_F(UninstallScript, ProgramFileThatCannotBeDeletedIsReportedByTheWarningStart)
{
    if (wt::Is9xUnderTest()) GTEST_SKIP() << "Wine has no 9x command interpreter to run the script";
    install = ui::MakeInstallation("warning", "Quonzel.exe\r\nuninstall.exe\r\n");
    held = CreateFileA(install.program.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    wt::Process p = ui::StartProgram(install, " /s");
    ASSERT_EQ(wt::WaitProcess(p), 0);

    // The copy started with /warning, by the script's interpreter.
    HWND box = ui::WaitForUninstallBox(0, 30000);
    ASSERT_TRUE(box);
    EXPECT_EQ(wt::BoxText(box), "Uninstall completed\nYou should delete " + install.program + " manually");
    EXPECT_FALSE(ui::BoxShowsErrorIcon(box));
    wt::PressButton(box, IDOK);
    EXPECT_TRUE(ui::WaitScriptGone());
    EXPECT_TRUE(wt::FileExists(install.program));
    EXPECT_FALSE(wt::FileExists(ui::In(install, "Quonzel.exe")));
}

}  // namespace
