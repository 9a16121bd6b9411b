// Runs cut short, as by a power loss, Task Manager or a deployment tool's
// time limit: the test build of the program ends itself before its Nth
// change to the registry or to files, a second run follows, and the state
// is compared, value by value (types and bytes, both registry views) and
// file by file, with the state before the first setup. The stop points are
// a table taken from a traced run: every one inside the giving back of
// .zip with its New-menu entry, the records' deletion and the last steps,
// and a spread across the rest.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/earlier.h"
#include "tests/support/installation.h"
#include "tests/uninstall/stoppoints.h"

namespace {

const HKEY CR = HKEY_CLASSES_ROOT;
const HKEY LM = HKEY_LOCAL_MACHINE;
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quonzel archiver";
const auto Sz = wintest::SzBytes;

using Value = earlier::OwnerValue;

// Made-up owners of what the product takes over, with what no record of an
// earlier kind could hold; .taz, .arj and the volume .k13 had no key.
const std::vector<Value>& OwnersBefore()
{
    static const std::vector<Value> values = {
        {".zip", "", REG_SZ, Sz("OtherArc.Zip")},
        {".zip", "Content Type", REG_SZ, Sz("application/x-otherarc-zip")},
        {".zip", "PerceivedType", REG_SZ, Sz("compressed")},
        {".zip\\ShellNew", "ItemName", REG_EXPAND_SZ, Sz("@%SystemRoot%\\otherarc.dll,-10194")},
        {".zip\\ShellNew", "NullFile", REG_SZ, Sz("")},
        {".zip\\ShellNew\\Config", "DontRename", REG_SZ, Sz("")},
        {".kvx", "", REG_SZ, Sz("OtherArc.Kvx")},
        {".kvx\\ShellNew", "Command", REG_EXPAND_SZ, Sz("\"%ProgramFiles%\\OtherArc\\new.exe\" \"%1\"")},
        {".kvx\\ShellNew", "IconPath", REG_EXPAND_SZ, Sz("%ProgramFiles%\\OtherArc\\new.exe,2")},
        {".k00", "", REG_SZ, Sz("OtherArc.Volume")},
        {".k00", "Content Type", REG_SZ, Sz("application/x-otherarc-volume")},
        {".cab", "", REG_SZ, Sz("OtherArc.Cab")},
        {".cab", "Content Type", REG_SZ, Sz("application/vnd.ms-cab-compressed")},
        {".7z", "", REG_SZ, Sz("OtherArc.7z")},
        {".7z", "Content Type", REG_SZ, Sz("application/x-otherarc-7z")},
        {".tar", "", REG_SZ, Sz("OtherArc.Tar")},
        {".tar", "Content Type", REG_SZ, Sz("application/x-tar")},
        {".gz", "", REG_SZ, Sz("OtherArc.Gz")},
        {".gz", "Content Type", REG_SZ, Sz("application/gzip")},
    };
    return values;
}

// What an earlier version's per-user record holds whole: OtherArc owns
// .zip, .kvx, .7z and the volumes, which that version gave the class of the
// native extension.
const std::vector<Value>& OwnersAnEarlierRecordHolds()
{
    static const std::vector<Value> values = earlier::OtherArcOwners();
    return values;
}

void Write(const Value& v)
{
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(CR, v.key, 0, NULL, 0, KEY_WRITE, NULL, &k, NULL), ERROR_SUCCESS) << v.key;
    EXPECT_EQ(RegSetValueExA(k, v.name, 0, v.type, (const BYTE*)v.data.data(), (DWORD)v.data.size()), ERROR_SUCCESS);
    RegCloseKey(k);
}

void ClearState()
{
    const char* const keys[] = {".kvx", ".zip", ".cab", ".arj", ".lzh", ".lha", ".ace", ".7z", ".tar", ".gz",
                                ".tgz", ".uue", ".xxe", ".uu", ".bz2", ".tbz2", ".bz", ".tbz", ".jar", ".iso",
                                ".z", ".taz", ".rev", "Quonzel", "Quonzel.ZIP", "Quonzel.REV"};
    for (const char* k : keys) wintest::DeleteTree(CR, k);
    for (int n = 0; n < 100; ++n) {
        char name[8];
        snprintf(name, sizeof name, ".k%02d", n);
        wintest::DeleteTree(CR, name);
    }
    wintest::DeleteTree(HKEY_CURRENT_USER, "Software\\Quonzel");
    wintest::DeleteTree(LM, "Software\\Quonzel");
    wintest::DeleteTree(LM, kUninstallKey);
    wintest::DeleteTree(LM, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quonzel.exe");
}

// Every file and folder below root, relative to it, with the bytes of the
// small files and the size of the others; the 9x family's stand-in
// interpreter ("Shell Dir") aside.
void ListFiles(const std::string& root, const std::string& relative, std::set<std::string>& out)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((root + "\\" + relative + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = fd.cFileName;
        if (name == "." || name == ".." || (relative.empty() && name == "Shell Dir")) continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.insert(relative + name + "\\");
            ListFiles(root, relative + name + "\\", out);
        } else {
            const std::string bytes = wintest::ReadFileBytes(root + "\\" + relative + name);
            out.insert(relative + name + " = " + (bytes.size() < 4096 ? bytes : "size " + std::to_string(bytes.size())));
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}
std::set<std::string> Files(const std::string& root)
{
    std::set<std::string> out;
    ListFiles(root, "", out);
    return out;
}

std::string Joined(const std::set<std::string>& s)
{
    std::string out;
    for (const std::string& l : s) out += l + "\n";
    return out;
}

// One change point of the traced run.
struct Point {
    long n;
    std::string what, where, detail;
};

std::vector<Point> ReadTrace(const std::string& file)
{
    std::vector<Point> points;
    std::istringstream in(wintest::ReadFileBytes(file));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f;
        size_t start = 0;
        for (;;) {
            size_t tab = line.find('\t', start);
            f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (f.size() == 4) points.push_back({strtol(f[0].c_str(), NULL, 10), f[1], f[2], f[3]});
    }
    return points;
}

bool Mentions(const Point& p, const std::string& text)
{
    return p.where.find(text) != std::string::npos || p.detail.find(text) != std::string::npos;
}
bool NamesKey(const Point& p, const std::string& key)
{
    return p.where == key || p.where.compare(0, key.size() + 1, key + "\\") == 0;
}

std::string Describe(const Point& p) { return p.what + " " + p.where + (p.detail.empty() ? "" : " | " + p.detail); }

enum class Stage { Setup, Uninstall };
enum class Then { Uninstall, SetupThenUninstall };

struct Row {
    Stage stopped;  // the run cut short
    Point at;
    Then then;
};

class CutShort : public ::testing::Test {
protected:
    void SetUp() override
    {
        installation::RemoveStaleScript();
        ClearState();
        trace = installation::TempFolder() + "qz-cutshort-trace.txt";
    }
    void TearDown() override
    {
        for (const std::string& root : roots) wintest::RemoveTree(root);
        ClearState();
        installation::RemoveStaleScript();
        DeleteFileA(trace.c_str());
    }

    // The owners' state, an installation of the test build with files of its
    // own and a file of the user's beside it; what a second run must end at.
    installation::Installation Prepare(const std::string& tag)
    {
        ClearState();
        for (const Value& v : upgrade ? OwnersAnEarlierRecordHolds() : OwnersBefore()) Write(v);
        installation::Installation i = installation::MakeInstallation(
            tag, "Quonzel.exe\r\nreadme.txt\r\ndocs\\guide.txt\r\ndocs\r\nuninstall.exe\r\nUninstall.lst\r\n");
        roots.push_back(i.root);
        EXPECT_TRUE(wintest::CopyFileTo(wintest::BuildPath("tests/uninstall/uninstall_stopping.exe"), i.program));
        CreateDirectoryA(installation::In(i, "docs").c_str(), NULL);
        EXPECT_TRUE(wintest::WriteFileBytes(installation::In(i, "readme.txt"), "read me"));
        EXPECT_TRUE(wintest::WriteFileBytes(installation::In(i, "docs\\guide.txt"), "guide"));
        EXPECT_TRUE(wintest::WriteFileBytes(i.root + "\\users file.txt", "the user's"));
        return i;
    }

    // Every link setup makes: the choices of an earlier run stored for it;
    // with upgrade, an earlier version's setup before this one's.
    void ArrangeBeforeSetup(const installation::Installation& i)
    {
        wintest::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\Links", "Desktop", 1);
        wintest::WriteDword(HKEY_CURRENT_USER, "Software\\Quonzel\\Setup\\Links", "StartMenu", 1);
        if (upgrade) earlier::RunEarlierVersion(i, true);
    }

    // Exit code of one run; stopAt 0 runs it whole.
    int Run(const installation::Installation& i, Stage stage, long stopAt, bool traced = false)
    {
        std::vector<std::string> env = {"QZ_STOP_AT=" + std::to_string(stopAt)};
        // The 9x script is not for Wine's cmd: a recorder stands in for it.
        if (wintest::Is9xUnderTest()) env.push_back("COMSPEC=" + installation::MakeRecorderInterpreter(i));
        if (traced) env.push_back("QZ_STOP_TRACE=" + trace);
        std::string command = wintest::Quote(i.program);
        if (stage == Stage::Setup) {
            env.push_back("sfxcmd=-s");
            command += " /setup";
        } else {
            command += " /s";
            // What a tool starts: the installed-programs entry's command while there is one.
            std::string entry = wintest::ReadString(LM, kUninstallKey, "UninstallString");
            if (!entry.empty()) command = entry + " /s";
        }
        return wintest::RunProcess(command, i.folder, env, 60000);
    }

    // The points of one whole run, traced.
    std::vector<Point> TracedRun(Stage stage)
    {
        installation::Installation i = Prepare("trace");
        DeleteFileA(trace.c_str());
        ArrangeBeforeSetup(i);
        if (stage == Stage::Uninstall) EXPECT_EQ(Run(i, Stage::Setup, 0), 0);
        EXPECT_EQ(Run(i, stage, 0, true), 0);
        if (stage == Stage::Setup) EXPECT_EQ(Run(i, Stage::Uninstall, 0), 0);
        EXPECT_TRUE(installation::WaitScriptDone(i));
        std::vector<Point> points = ReadTrace(trace);
        EXPECT_GT(points.size(), 100u) << "the run was traced";
        return points;
    }

    // One row: the run cut short at its point, what follows it, and the
    // comparison; "" when it ends exact, else what differs.
    std::string RunRow(const Row& row, int index)
    {
        installation::Installation i = Prepare("row" + std::to_string(index));
        const std::string before = installation::WithoutKnownLeftovers(installation::RegistrySnapshot());
        std::set<std::string> filesBefore = Files(i.root);
        // What stays: the user's file; on the 9x family, where the script
        // runs no program here, the program file in its folder too.
        std::set<std::string> outside;
        for (const std::string& f : filesBefore)
            if (f.compare(0, 15, "Quonzel Folder\\") != 0 ||
                (wintest::Is9xUnderTest() && (f == "Quonzel Folder\\" || f.rfind("Quonzel Folder\\uninstall.exe ", 0) == 0)))
                outside.insert(f);
        if (installation::AnyExists(installation::ProductLinks())) return "links before setup";
        ArrangeBeforeSetup(i);

        std::string problems;
        if (row.stopped == Stage::Uninstall && Run(i, Stage::Setup, 0) != 0) return "setup failed";
        int stopped = Run(i, row.stopped, row.at.n);
        if (stopped != kStoppedExitCode) return "not stopped there: exit code " + std::to_string(stopped);
        if (row.stopped == Stage::Uninstall && wintest::FileExists(installation::In(i, "Uninstall.lst")) &&
            wintest::ReadString(LM, kUninstallKey, "UninstallString") != wintest::Quote(i.program))
            problems += "the installed-programs entry is gone while the list is there\n";
        if (row.then == Then::SetupThenUninstall && Run(i, Stage::Setup, 0) != 0) problems += "setup failed\n";
        int second = Run(i, Stage::Uninstall, 0);
        if (second != 0) problems += "the second run's exit code " + std::to_string(second) + "\n";
        if (!installation::WaitScriptDone(i)) problems += "the self-removal script did not run\n";
        if (!wintest::Is9xUnderTest() && !wintest::WaitUntil([&] { return !wintest::FileExists(i.folder); }, 15000))
            problems += "the installation folder stays: " + Joined(Files(i.folder));
        const std::string after = installation::WithoutKnownLeftovers(installation::RegistrySnapshot());
        problems += installation::SnapshotDifference(before, after);
        std::set<std::string> filesAfter = Files(i.root);
        if (filesAfter != outside) problems += "files: " + Joined(filesAfter) + "expected: " + Joined(outside);
        for (const std::string& link : installation::ProductLinks())
            if (wintest::FileExists(link)) problems += "link stays: " + link + "\n";
        return problems;
    }

    // Runs the table; prints it, one line a row, and fails with each row that did not end exact.
    void RunTable(const std::vector<Row>& rows)
    {
        ASSERT_FALSE(rows.empty());
        int failed = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            const Row& row = rows[r];
            std::string problems = RunRow(row, (int)r);
            printf("%-9s stop %4ld  %-22s %-8s %s\n", row.stopped == Stage::Setup ? "setup" : "uninstall", row.at.n,
                   row.then == Then::Uninstall ? "then uninstall" : "then setup, uninstall",
                   problems.empty() ? "exact" : "DIFFERS", Describe(row.at).c_str());
            fflush(stdout);
            if (!problems.empty()) {
                ++failed;
                ADD_FAILURE() << "stopped before change " << row.at.n << " (" << Describe(row.at) << "):\n" << problems;
            }
            installation::RemoveStaleScript();
        }
        printf("%d of %zu stop points not exact after the second run\n", failed, rows.size());
    }

    std::string trace;
    std::vector<std::string> roots;
    bool upgrade = false;
};

// Each point once, in run order.
std::vector<Row> Rows(const std::vector<Point>& points, Stage stage, Then then, const std::set<long>& chosen)
{
    std::vector<Row> rows;
    for (const Point& p : points)
        if (chosen.count(p.n)) rows.push_back({stage, p, then});
    return rows;
}

// A spread of count points across the run.
void AddSpread(const std::vector<Point>& points, size_t count, std::set<long>& chosen)
{
    for (size_t k = 0; k < count; ++k) chosen.insert(points[(k * 2 + 1) * points.size() / (count * 2)].n);
}

TEST_F(CutShort, UninstallStoppedAnywhereIsFinishedByASecondRun)
{
    std::vector<Point> points = TracedRun(Stage::Uninstall);
    ASSERT_FALSE(points.empty());
    std::set<long> chosen;
    for (const Point& p : points) {
        // The give-back of .zip with its New-menu entry, and its record.
        if (NamesKey(p, ".zip") || Mentions(p, "Associations\\.zip")) chosen.insert(p.n);
        // A record holding copies of the owner's values; a type nobody owned.
        if (Mentions(p, "Associations\\.cab") || NamesKey(p, ".taz")) chosen.insert(p.n);
        // The list, the installed-programs entry and the self-removal.
        if (Mentions(p, "Uninstall.lst") || Mentions(p, "Quonzel archiver") || p.what == "self-removal started")
            chosen.insert(p.n);
    }
    AddSpread(points, 30, chosen);
    RunTable(Rows(points, Stage::Uninstall, Then::Uninstall, chosen));
}

// A setup after a run cut short takes no half-given-back extension for its
// owner's state, and leaves the uninstall able to finish.
TEST_F(CutShort, SetupAfterAnUninstallStoppedLeavesTheNextUninstallExact)
{
    std::vector<Point> points = TracedRun(Stage::Uninstall);
    ASSERT_FALSE(points.empty());
    std::vector<long> zip;
    std::set<long> chosen;
    for (const Point& p : points) {
        if (NamesKey(p, ".zip") && p.what != "key created") zip.push_back(p.n);
        if (Mentions(p, "Uninstall.lst") || p.what == "self-removal started") chosen.insert(p.n);
    }
    ASSERT_GE(zip.size(), 3u);
    for (size_t k : {(size_t)0, zip.size() / 2, zip.size() - 1}) chosen.insert(zip[k]);
    RunTable(Rows(points, Stage::Uninstall, Then::SetupThenUninstall, chosen));
}

// Without its list a copy of the program in another folder is no run cut
// short: the installed-programs entry names the installed program, whose
// registration stays.
TEST_F(CutShort, AProgramWithoutAListWhereTheEntryNamesAnotherIsRefused)
{
    installation::Installation i = Prepare("installed");
    ArrangeBeforeSetup(i);
    ASSERT_EQ(Run(i, Stage::Setup, 0), 0);
    const std::string before = installation::RegistrySnapshot();
    const std::string stray = wintest::MakeTempDir("stray");
    roots.push_back(stray);
    ASSERT_TRUE(wintest::CopyFileTo(i.program, stray + "\\uninstall.exe"));
    wintest::Process p = wintest::StartProcess(wintest::Quote(stray + "\\uninstall.exe") + " /s", stray);
    EXPECT_EQ(installation::EndWithoutBox(p), "") << "a silent run shows nothing";
    EXPECT_EQ(wintest::WaitProcess(p), 1603);
    EXPECT_EQ(installation::SnapshotDifference(before, installation::RegistrySnapshot()), "");
    EXPECT_TRUE(wintest::FileExists(stray + "\\uninstall.exe"));
    EXPECT_EQ(installation::Scripts(), std::vector<std::string>{});
}

TEST_F(CutShort, SetupStoppedAsItRecordsAnOwnerLeavesNothingBehind)
{
    std::vector<Point> points = TracedRun(Stage::Setup);
    ASSERT_FALSE(points.empty());
    std::set<long> chosen;
    for (const Point& p : points)
        if (Mentions(p, "Associations\\.cab") || Mentions(p, "Associations\\.taz")) chosen.insert(p.n);
    AddSpread(points, 4, chosen);
    RunTable(Rows(points, Stage::Setup, Then::Uninstall, chosen));
}

// After an earlier version, whose per-user records this setup turns into
// machine-wide ones: a setup cut short as it does, or the uninstall after
// it cut short, and a second run ends as before the earlier version (with
// owners whose state its records held whole).
TEST_F(CutShort, UpgradeCutShortInSetupOrUninstallIsFinishedByASecondRun)
{
    upgrade = true;
    std::vector<Point> setupPoints = TracedRun(Stage::Setup);
    std::vector<Point> uninstallPoints = TracedRun(Stage::Uninstall);
    ASSERT_FALSE(setupPoints.empty());
    ASSERT_FALSE(uninstallPoints.empty());
    std::set<long> inSetup, inUninstall;
    for (const Point& p : setupPoints)
        if (Mentions(p, "Associations\\.zip") || Mentions(p, "Associations\\.ace")) inSetup.insert(p.n);
    AddSpread(setupPoints, 4, inSetup);
    for (const Point& p : uninstallPoints)
        if (NamesKey(p, ".zip") || NamesKey(p, ".ace")) inUninstall.insert(p.n);
    AddSpread(uninstallPoints, 6, inUninstall);
    std::vector<Row> rows = Rows(setupPoints, Stage::Setup, Then::Uninstall, inSetup);
    for (const Row& r : Rows(uninstallPoints, Stage::Uninstall, Then::Uninstall, inUninstall)) rows.push_back(r);
    RunTable(rows);
}

}  // namespace
