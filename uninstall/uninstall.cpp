#include "uninstall/uninstall.h"

#include <windows.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include "integration/integration.h"
#include "lang/messages.h"
#include "res/resource.h"
#include "fileio/checkedtree.h"
#include "uninstall/asidefolder.h"
#include "uninstall/entries.h"
#include "uninstall/entryhook.h"
#include "uninstall/holders.h"
#include "uninstall/installfolder.h"
#include "util/listline.h"
#include "uninstall/restart.h"
#include "uninstall/runlock.h"
#include "uninstall/selfremoval.h"
#include "util/helpers.h"
#include "util/log.h"
#include "util/stophook.h"
#include "util/text.h"

namespace {

// Full names go to and come from the installation folder's: one size.
enum { kPathSize = kEntryPathSize, kLineSize = 2048, kTemporaryNames = 1000 };

struct Removal {
    InstallFolder Install;
    size_t FolderLength;
    CheckedTree* Tree;  // NULL on the 9x family: there names are the road
    RemovalCounts Counts;
    EntryList Entries;
    unsigned Count;         // entries read
    EntryList KeptFolders;  // relative: folders below it that hold files deleted at the restart
    bool KeepsFolder;       // a file in it is deleted at the restart
    AsideFolder Aside;      // NT: the run's own folder for what outlives it
    bool AsideAtRestart;    // files moved into it are deleted at the restart
};

// full (kPathSize bytes) = the installation folder + a listed name; the
// reading of the list (IsUsableLine) has shown that it fits.
void BuildEntryPath(const Removal& r, const char* name, char* full)
{
    memcpy(full, r.Install.Folder, r.FolderLength);
    CopyText(full + r.FolderLength, kPathSize - r.FolderLength, name);
}

// The first name "<full>.<N>.tmp" that is free; 999 when all are taken.
bool FindTemporaryName(const char* full, char* temporary)
{
    for (int i = 0; i < kTemporaryNames; ++i) {
        if (!FormatText(temporary, kPathSize, "%s.%d.tmp", full, i)) return false;
        if (GetFileAttributesA(temporary) == INVALID_FILE_ATTRIBUTES) break;
    }
    return true;
}

bool IsListed(const EntryList& list, const char* name)
{
    EntryCursor c = FirstEntry(list);
    Entry e;
    while (NextOpenEntry(c, e))
        if (strcmp(e.Name, name) == 0) return true;
    return false;
}

// Every folder between a file deleted at the restart and the installation
// folder: the file keeps each of them until then.
void RememberKeptFolders(Removal& r, const char* file)
{
    r.KeepsFolder = true;
    char folder[kPathSize];
    if (!CopyText(folder, kPathSize, file + r.FolderLength)) return;
    for (;;) {
        char* name = FileNamePart(folder);
        if (name == folder) return;
        name[-1] = 0;
        if (!IsListed(r.KeptFolders, folder))
            (void)AddEntry(r.KeptFolders, folder, (unsigned)strlen(folder), kEntryPending);
    }
}

// The file deleted at the next restart, its folders kept until then and
// counted; false, counted and logged, when the restart list did not take it.
bool ScheduleKeepingFolders(Removal& r, const char* file)
{
    if (!ScheduleDeletion(file)) {
        ++r.Counts.Failed;
        LogAction("left, can neither be removed nor scheduled", file);
        return false;
    }
    ++r.Counts.AtRestart;
    RememberKeptFolders(r, file);
    return true;
}

void ScheduleKeptFolder(const char* full)
{
    if (ScheduleDeletion(full)) LogAction("folder deleted at the restart", full);
}

// Scheduled after the files they hold, deepest first and the installation
// folder last, so that at the restart each is empty when its turn comes.
// The 9x restart list removes no folders.
void ScheduleKeptFolders(Removal& r)
{
    if (!r.KeepsFolder || !IsNtFamily()) return;
    char full[kPathSize];
    BuildEntryPath(r, "", full);
    for (;;) {
        EntryCursor c = FirstEntry(r.KeptFolders);
        Entry e, deepest = {NULL, NULL};
        while (NextOpenEntry(c, e))
            if (!deepest.Name || strlen(e.Name) > strlen(deepest.Name)) deepest = e;
        if (!deepest.Name) break;
        BuildEntryPath(r, deepest.Name, full);
        ScheduleKeptFolder(full);
        *deepest.State = kEntryDone;
    }
    full[r.FolderLength - 1] = 0;
    if (!IsDriveColon(full[r.FolderLength - 2])) ScheduleKeptFolder(full);  // a drive root stays
}

// The run's own folder goes at the restart after the files moved into it.
void ScheduleAsideFolder(Removal& r)
{
    if (r.AsideAtRestart) ScheduleKeptFolder(r.Aside.Path);
}

// In use (9x): out of the way under a free name, deleted at the next restart.
// A file that cannot be moved keeps its name until then; later passes only
// retry its delete. An entry with the program's or the list's name part is
// left to the end, on the checked road too (which knows their files besides).
void PutAsideInUse(Removal& r, const char* full, unsigned char& state)
{
    state = kEntryDeleteOnly;
    if (IsRemovedLater(r.Install, full)) return;
    char temporary[kPathSize];
    if (!FindTemporaryName(full, temporary)) return;
    bool moved = MoveFileA(full, temporary) != 0;
    if (moved) {
        state = kEntryDone;
    } else {
        CopyText(temporary, kPathSize, full);
        r.Counts.RestartNeeded = true;
    }
    if (!ScheduleKeepingFolders(r, temporary)) return;
    if (moved)
        LogAction("in use, deleted at the restart", full, " under the name ", temporary);
    else
        LogAction("in use and not renamed, deleted at the restart", full);
}

// A file held without delete sharing can be neither moved nor deleted:
// its own path, the one road left, is scheduled; the installation folder
// waits for the restart with it.
void ScheduleHeldInPlace(Removal& r, const char* full)
{
    r.Counts.RestartNeeded = true;
    if (ScheduleKeepingFolders(r, full))
        LogAction("in use and cannot be moved, deleted at the restart by its own path", full);
}

// In use (NT): moved through its checked handle into the run's own folder,
// which only administrators may change, and deleted there at the restart;
// nothing the restart does then goes by a path in the installation folder,
// which a link may have taken or a next version filled by then. Answers
// kCheckedRemoved when moved or scheduled in place, else the end of the
// move (refused, left) for the caller to count.
CheckedEnd PutAsideChecked(Removal& r, const char* name, const char* full, unsigned char& state)
{
    state = kEntryDeleteOnly;
    if (IsRemovedLater(r.Install, full)) return kCheckedRemoved;
    WCHAR wide[MAX_PATH];
    char aside[kPathSize];
    CheckedEnd end = kCheckedInUse;
    if (OpenAsideFolder(&r.Aside, r.Install.Folder) &&
        NextAsideName(&r.Aside, FileNamePart(full), wide, MAX_PATH, aside))
        end = MoveCheckedInto(r.Tree, name, r.Aside.Handle, wide);
    if (end == kCheckedInUse) {
        ScheduleHeldInPlace(r, full);
        return kCheckedRemoved;
    }
    if (end != kCheckedRemoved) return end;
    state = kEntryDone;
    r.AsideAtRestart = true;
    if (!ScheduleDeletion(aside)) {
        ++r.Counts.Failed;
        LogAction("left, can neither be removed nor scheduled", aside);
        return kCheckedRemoved;
    }
    ++r.Counts.AtRestart;
    LogAction("in use, moved out of its folder and deleted at the restart", full, " as ", aside);
    return kCheckedRemoved;
}

bool IsGone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Not there at all, as against there and unreadable.
bool IsListGone()
{
    return GetFileAttributesA(kListName) == INVALID_FILE_ATTRIBUTES && IsGone(GetLastError());
}

// The folder holds the program alone, and the New-menu templates a setup
// after the earlier run may have made: what a run leaves that was cut short
// after the list, the last of the listed files. A folder that holds more is
// an installation whose list is lost, and the run is refused.
bool OnlyTheProgramIsLeft(const Removal& r)
{
    char pattern[kPathSize];
    if (!FormatText(pattern, kPathSize, "%s*", r.Install.Folder)) return false;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool alone = true;
    do {
        const char* name = found.cFileName;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        bool own = !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                   (CompareNamesNoCase(name, r.Install.ProgramName) == 0 || IsNewMenuTemplateName(name));
        if (!own) alone = false;
    } while (alone && FindNextFileA(search, &found));
    (void)FindClose(search);
    return alone;
}

// A folder goes only when empty by now; read-only, hidden and system are
// cleared when the plain removal fails.
bool RemoveFolder(const char* full, unsigned char& state)
{
    if (RemoveDirectoryA(full)) {
        state = kEntryDone;
        return true;
    }
    DWORD error = GetLastError();
    if (IsGone(error)) {
        state = kEntryDone;
    } else if (error != ERROR_DIR_NOT_EMPTY && SetFileAttributesA(full, 0) && RemoveDirectoryA(full)) {
        state = kEntryDone;
        return true;
    } else {
        state = kEntryFolder;
    }
    return false;
}

// One listed entry; true when it was removed. The removal is tried first,
// as a file and then as a folder; attributes are looked at only when both
// fail, as for a read-only file or a file in use.
bool RemoveEntry(Removal& r, const char* full, unsigned char& state)
{
    if (state == kEntryFolder) return RemoveFolder(full, state);
    if (DeleteFileA(full)) {
        state = kEntryDone;
        return true;
    }
    if (state == kEntryDeleteOnly) return false;
    if (IsGone(GetLastError())) {
        state = kEntryDone;
        return false;
    }
    if (RemoveDirectoryA(full)) {
        state = kEntryDone;
        return true;
    }
    if (GetLastError() == ERROR_DIR_NOT_EMPTY) {
        state = kEntryFolder;
        return false;
    }
    DWORD attributes = GetFileAttributesA(full);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        state = kEntryDone;
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveFolder(full, state);
    (void)SetFileAttributesA(full, 0);  // read-only, hidden and system off
    if (DeleteFileA(full)) {
        state = kEntryDone;
        return true;
    }
    PutAsideInUse(r, full, state);
    return false;
}

// Counts and logs a listed entry that the checked road leaves or refuses;
// false for an end that leaves nothing to count (moved, absent, later).
bool CountLeftEntry(Removal& r, CheckedEnd end, const char* full)
{
    switch (end) {
    case kCheckedRefused:
        ++r.Counts.Refused;
        LogAction("refused, it leads elsewhere (a link, a folder swapped or another name of a file)", full);
        return true;
    case kCheckedLeft:
        ++r.Counts.Left;
        LogAction("left, it cannot be opened to be removed", full);
        return true;
    case kCheckedOtherNames:
        ++r.Counts.Left;
        LogAction("left, read-only with a name that may lie outside the folder", full);
        return true;
    default:
        return false;
    }
}

// One entry through the checked handles; true when it was removed.
bool RemoveCheckedEntry(Removal& r, const char* name, const char* full, unsigned char& state)
{
    CheckedEnd end = RemoveChecked(r.Tree, name);
    switch (end) {
    case kCheckedRemoved:
        state = kEntryDone;
        return true;
    case kCheckedNotEmpty:
        state = kEntryFolder;
        return false;
    case kCheckedInUse:
        if (state == kEntryDeleteOnly) return false;
        // Moved or scheduled, it is done; refused or left, counted once.
        if (!CountLeftEntry(r, PutAsideChecked(r, name, full, state), full)) return false;
        break;
    default:
        (void)CountLeftEntry(r, end, full);
        break;
    }
    state = kEntryDone;
    return false;
}

// A line of a list with a byte-order mark is UTF-8: made the ANSI text of
// the same name, or refused when it has none.
bool Utf8ToAnsi(char* line, size_t size)
{
    WCHAR wide[kLineSize];
    if (MultiByteToWideChar(CP_UTF8, 0, line, -1, wide, kLineSize) == 0) return false;
    BOOL lossy = FALSE;
    return WideCharToMultiByte(CP_ACP, 0, wide, -1, line, (int)size, NULL, &lossy) != 0 && !lossy;
}

// The checked road looks at the entries when it acts on them; names alone
// are judged here. The 9x road resolves each name once now.
bool IsUsableLine(const Removal& r, const char* line)
{
    char full[kPathSize];
    if (!r.Tree) return ExamineEntry(r.Install, line, full);
    return r.FolderLength + strlen(line) < kPathSize && IsNameInsideFolder(line, LeadByteFlags());
}

// Reads the list once; lines that would leave the folder, pass through a
// link or not fit are dropped here. An entry that finds no memory is left in place, like a
// line too long to read.
void ReadEntries(FILE* list, Removal& r)
{
    bool utf8 = SkipByteOrderMark(list);
    char line[kLineSize];
    for (;;) {
        ListLineKind kind = ReadListLine(list, line, sizeof line);
        if (kind == kListEnd) break;
        if (kind == kListLineSkipped || (utf8 && !Utf8ToAnsi(line, sizeof line))) {
            ++r.Counts.Unread;
            LogAction("list line left, not to be read as a name", r.Install.Folder, kListName);
            continue;
        }
        TrimTrailingSpace(line);
        if (!line[0]) continue;
        if (!IsUsableLine(r, line)) {
            ++r.Counts.Refused;
            LogAction("list line left, outside the folder or through a link", line);
        } else if (AddEntry(r.Entries, line, (unsigned)strlen(line), kEntryPending))
            ++r.Count;
    }
}

// ticks: where the pass reports each entry it has been at (the first pass).
int RunRemovalPass(Removal& r, const UninstallView* ticks)
{
    int removed = 0;
    unsigned at = 0;
    char full[kPathSize];
    EntryCursor c = FirstEntry(r.Entries);
    Entry e;
    while (NextOpenEntry(c, e)) {
        BuildEntryPath(r, e.Name, full);
        ReachListedEntry(e.Name);
        bool gone = r.Tree ? RemoveCheckedEntry(r, e.Name, full, *e.State) : RemoveEntry(r, full, *e.State);
        if (ticks) ticks->ShowProgress(++at, r.Count);
        if (!gone) continue;
        ++removed;
        LogAction("removed", full);
    }
    return removed;
}

// A folder the passes leave has had its attributes cleared, as every
// entry that stays.
void ClearLeftFolders(Removal& r)
{
    char full[kPathSize];
    EntryCursor c = FirstEntry(r.Entries);
    Entry e;
    while (NextOpenEntry(c, e)) {
        if (*e.State != kEntryFolder) continue;
        ++r.Counts.Left;
        BuildEntryPath(r, e.Name, full);
        LogAction("left, the folder is not empty", full);
        if (r.Tree) {
            ClearCheckedFolder(r.Tree, e.Name);
            continue;
        }
        (void)SetFileAttributesA(full, 0);
    }
}

// Programs holding listed files that exist are named before the passes;
// the session is returned when the user chose to close them.
HolderSession* CloseHoldingPrograms(Removal& r, const UninstallView& view)
{
    if (!view.AskToCloseHolders) return NULL;
    HolderSession* session = StartHolderSession();
    if (!session) return NULL;
    view.ShowStage(IDS_STAGE_HOLDERS);
    char full[kPathSize];
    EntryCursor c = FirstEntry(r.Entries);
    Entry e;
    while (NextOpenEntry(c, e)) {
        if (*e.State != kEntryPending) continue;
        BuildEntryPath(r, e.Name, full);
        DWORD attributes = GetFileAttributesA(full);
        // The program and the list are this process's: never named as held.
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            AddHeldFile(session, full);
        view.ShowProgress(0, r.Count);  // nothing removed yet; the window keeps answering
    }
    char names[1024];
    if (ListHolders(session, names, sizeof names) && view.AskToCloseHolders(names)) {
        CloseHolders(session);
        return session;
    }
    EndHolderSession(session, false);
    return NULL;
}

bool ConfirmByItself() { return true; }
void ShowNoRefusal(UninstallRefusal, const char*, const wchar_t*) {}
void ShowNoStage(int) {}
void ShowNoProgress(unsigned, unsigned) {}
void ShowNoProgramLeft(const char*, ProgramLeftReason) {}
bool ShowNoEnd(UninstallOutcome) { return false; }

UninstallOutcome OutcomeOf(const RemovalCounts& counts)
{
    if (counts.Failed) return kOutcomeFilesLeft;
    return counts.RestartNeeded ? kOutcomeRestartNeeded : kOutcomeRemoved;
}
void DoNothing() {}


// The help viewer's index files, listed or not; on the checked road like any entry.
void RemoveHelpIndexFiles(Removal& r)
{
    static const char* const kHelpIndexFiles[] = {"quonzel.gid", "quonzel.fts"};
    for (const char* name : kHelpIndexFiles) {
        if (r.Tree) {
            (void)RemoveChecked(r.Tree, name);
            continue;
        }
        (void)SetFileAttributesA(name, 0);
        (void)DeleteFileA(name);
    }
}

// The passes, until one removes nothing; what they left is counted. Where
// the view asks, programs holding the files are named first and, when the
// user agrees, closed, and started again after the passes.
void RunRemovalPasses(FILE* list, Removal& r, const UninstallView& view)
{
    ReadEntries(list, r);
    HolderSession* closed = CloseHoldingPrograms(r, view);
    view.ShowStage(IDS_STAGE_FILES);
    int removed;
    for (const UninstallView* ticks = &view; (removed = RunRemovalPass(r, ticks)) > 0; ticks = NULL)
        r.Counts.Removed += (unsigned)removed;
    view.ShowProgress(r.Count, r.Count);
    if (closed) EndHolderSession(closed, true);
    ClearLeftFolders(r);
    ScheduleKeptFolders(r);
    ScheduleAsideFolder(r);
    FreeEntries(r.Entries);
    FreeEntries(r.KeptFolders);
}

// Everything the open list names, the help index files and at last the
// list itself (closed here); what stayed is counted. The NT family has
// links: there nothing is removed but through checked handles. True when
// the list is gone.
bool RemoveListedFiles(Removal& r, FILE* list, const UninstallView& view)
{
    if (IsNtFamily() && !r.Tree) {
        fclose(list);
        r.Counts.Left = 1;  // not one entry could be looked at
        r.Counts.Failed = 1;
        LogAction("refused, the folder's entries cannot be looked at", r.Install.Folder);
        return false;
    }
    RemoveHelpIndexFiles(r);
    RunRemovalPasses(list, r, view);
    fclose(list);
    // After every listed file: a run cut short before this finds the list
    // and goes on with what is left.
    ReachChange("file deleted", r.Install.Folder, kListName);
    bool gone = r.Tree ? RemoveChecked(r.Tree, kListName) == kCheckedRemoved : DeleteFileA(kListName) != 0;
    if (gone) LogAction("removed", r.Install.Folder, kListName);
    return gone || IsListGone();
}

// The list read by its name, which resolves through the folder's path; on
// the checked road it must be the one the folder's handle holds, or the
// folder's path was swapped since the handle was opened.
bool IsFolderList(const Removal& r, FILE* list)
{
    return !r.Tree || IsTreeList(r.Tree, (HANDLE)_get_osfhandle(_fileno(list)));
}

bool IsDotName(const WCHAR* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

// The entries the script will find in the folder besides the program, each
// logged with its full name: any of them keeps the folder. Their count.
unsigned LogEntriesKeepingFolder(const Removal& r)
{
    WCHAR folder[kPathSize], program[MAX_PATH], pattern[kPathSize + 2];
    if (!MultiByteToWideChar(CP_ACP, 0, r.Install.Folder, -1, folder, kPathSize) ||
        !MultiByteToWideChar(CP_ACP, 0, r.Install.ProgramName, -1, program, MAX_PATH))
        return 0;
    size_t length = wcslen(folder);
    wmemcpy(pattern, folder, length);
    wmemcpy(pattern + length, L"*", 2);
    unsigned kept = 0;
    WIN32_FIND_DATAW found;
    WIN32_FIND_DATAA foundA;
    bool nt = IsNtFamily();
    char patternA[kPathSize + 2];
    HANDLE h = nt ? FindFirstFileW(pattern, &found)
                  : FormatText(patternA, sizeof patternA, "%s*", r.Install.Folder) ? FindFirstFileA(patternA, &foundA)
                                                                                  : INVALID_HANDLE_VALUE;
    for (bool more = h != INVALID_HANDLE_VALUE; more;) {
        if (!nt && !MultiByteToWideChar(CP_ACP, 0, foundA.cFileName, -1, found.cFileName, MAX_PATH))
            found.cFileName[0] = 0;
        if (found.cFileName[0] && !IsDotName(found.cFileName) && lstrcmpiW(found.cFileName, program) != 0) {
            ++kept;
            WCHAR full[kPathSize + MAX_PATH];
            wmemcpy(full, folder, length);
            wmemcpy(full + length, found.cFileName, wcslen(found.cFileName) + 1);
            LogActionWide("kept, not listed or not removed, so the folder stays", full);
        }
        more = nt ? FindNextFileW(h, &found) != 0 : FindNextFileA(h, &foundA) != 0;
    }
    if (h != INVALID_HANDLE_VALUE) (void)FindClose(h);
    return kept;
}

// The last word on what stays: the script takes the program (at program,
// on NT in the run's own folder, which goes with it), and on the 9x family
// the installation folder only when nothing else is in it (kept:
// LogEntriesKeepingFolder's count).
void LogLeftToScript(const Removal& r, unsigned kept, const char* program)
{
    bool folderStays = kept || r.KeepsFolder;
    if (IsNtFamily() && strcmp(program, r.Install.Program) != 0) {
        // Files moved into the run's own folder keep it until the restart.
        static const char* const kTails[2][2] = {
            {" and its folder", " and its folder; the installation folder stays"},
            {"; its folder goes at the restart", "; its folder goes at the restart, the installation folder stays"}};
        LogAction("left to the self-removal script", program, kTails[r.AsideAtRestart][folderStays]);
    } else if (folderStays)
        LogAction("left to the self-removal script", r.Install.Program, "; its folder stays");
    else
        LogAction("left to the self-removal script", r.Install.Program, " and its folder");
}

// What the self-removal script is to remove, into program and folder
// (kPathSize bytes each). On the checked road the program file leaves
// through its checked handle for the run's own folder, and the
// installation folder, empty by then, goes through the tree: after the
// program's end the script acts only in a folder no one else may change,
// never on a path that a next version or a link may hold by then. False
// when the program file stays where it is (held, its name leading
// elsewhere, no such folder); the 9x family keeps its paths.
bool TakeProgramOut(Removal& r, char* program, char* folder)
{
    if (!r.Tree) {
        DWORD n = GetCurrentDirectoryA(kPathSize, folder);
        return CopyText(program, kPathSize, r.Install.Program) && n > 0 && n < kPathSize;
    }
    WCHAR wide[MAX_PATH];
    const char* name = FileNamePart(r.Install.Program);
    if (!OpenAsideFolder(&r.Aside, r.Install.Folder) || !NextAsideName(&r.Aside, name, wide, MAX_PATH, program) ||
        MoveCheckedInto(r.Tree, name, r.Aside.Handle, wide) != kCheckedRemoved) {
        LogAction("left, the program cannot be moved out of its folder", r.Install.Program);
        // Empty, the run's own folder goes now: no script will.
        bool made = r.Aside.Handle != NULL;
        CloseAsideFolder(&r.Aside);
        if (made) (void)RemoveDirectoryA(r.Aside.Path);
        return false;
    }
    LogAction("moved out of its folder for the self-removal script", r.Install.Program, " to ", program);
    (void)CopyText(folder, kPathSize, r.Aside.Path);
    // No process may have the folder as its current directory when it goes.
    (void)SetCurrentDirectoryA(r.Aside.Path);
    if (RemoveCheckedRoot(r.Tree, r.Install.Folder))
        LogAction("folder removed", r.Install.Folder);
    else
        LogAction("folder left, it holds what the list does not name", r.Install.Folder);
    return true;
}

// The rest of the run once the folder is entered and its handles are open
// (on the NT family): the lock, the question, the list, the removal.
UninstallEnd RunInEnteredFolder(Removal& r, const UninstallView& view, RemovalCounts* counts)
{
    if (!TakeRunLock(r.Install, r.Tree)) {
        LogAction("refused, another uninstall of this installation is running", r.Install.Folder);
        return kUninstallBusy;
    }
    if (!view.Confirm()) {
        LogAction("declined, the answer was No", r.Install.Program);
        return kUninstallDeclined;
    }
    FILE* list = fopen(kListName, "rb");
    // The list goes after every listed file: without it, in a folder that
    // holds nothing else, a run before this one has removed them all and
    // was cut short before its end, which this one finishes; unless the
    // installed-programs entry names another program, whose installation
    // this is not.
    bool finishing = !list && IsListGone() && OnlyTheProgramIsLeft(r) &&
                     !UninstallEntryNamesAnother(r.Install.Program);
    if (list) ReachStage(kStageListOpened);
    if (list && !IsFolderList(r, list)) {
        fclose(list);
        list = NULL;
        LogAction("refused, the list is not the one in the folder first opened", r.Install.Folder, kListName);
    } else if (!list && !finishing) {
        LogAction("refused, the list cannot be read", r.Install.Folder, kListName);
    }
    if (!list && !finishing) {
        view.ShowRefusal(kRefusedNoList, kListName, NULL);
        return kUninstallRefused;
    }
    view.Open();
    view.ShowStage(IDS_STAGE_ASSOCIATIONS);
    GiveBackArchiveTypes();
    view.ShowStage(IDS_STAGE_INTEGRATION);
    WithdrawIntegration();
    // The language module is a listed file too; its texts stay with the program.
    ReleaseLanguageModuleFile(TheLanguageModule);
    bool listGone = true;
    if (finishing)
        LogAction("finishing an earlier run, nothing listed is left and the list is gone", r.Install.Folder,
                  kListName);
    else
        listGone = RemoveListedFiles(r, list, view);
    view.Close();
    // Nothing else is left: until now a tool could start the uninstall again.
    if (listGone) RemoveUninstallEntry();
    // Looked at while the folder still holds what keeps it.
    unsigned kept = ProgramFileWillStay(r.Install.Program) ? 0 : LogEntriesKeepingFolder(r);
    ReachChange("self-removal started", r.Install.Program, NULL);
    // What the script removes after the program's end; the tree's handles
    // go before it starts.
    char program[kPathSize], folder[kPathSize];
    bool out = TakeProgramOut(r, program, folder);
    CloseCheckedTree(r.Tree);
    r.Tree = NULL;
    if (counts) *counts = r.Counts;
    // Asked before the script starts: its interpreter does not hold the file.
    bool stays = ProgramFileWillStay(out ? program : r.Install.Program);
    // Where the program file stays its warning tells the end; a restart is
    // still offered when files wait for it.
    bool restart = (!stays || r.Counts.RestartNeeded) && view.ShowEnd(OutcomeOf(r.Counts));
    UninstallEnd end = r.Counts.Failed ? kUninstallFailed : r.Counts.AtRestart ? kUninstallRestart : kUninstallDone;
    if (!out || !StartSelfRemoval(program, folder) || stays) {
        LogAction("left, the self-removal script cannot remove", out ? program : r.Install.Program);
        view.ShowProgramLeft(out ? program : r.Install.Program, stays ? kLeftHeld : kLeftNoScript);
        end = kUninstallProgramLeft;
    } else {
        LogLeftToScript(r, kept, program);
    }
    CloseAsideFolder(&r.Aside);
    if (restart) view.Restart();
    return end;
}

Removal TheRemoval;

}  // namespace

const UninstallView kNoUninstallView = {ConfirmByItself, ShowNoRefusal, DoNothing, ShowNoStage,      ShowNoProgress,
                                        NULL,            DoNothing,     ShowNoEnd, DoNothing, ShowNoProgramLeft};

UninstallEnd RunUninstall(const UninstallView& view, RemovalCounts* counts)
{
    Removal& r = TheRemoval;
    memset(&r.Counts, 0, sizeof r.Counts);
    if (counts) *counts = r.Counts;
    r.Tree = NULL;
    r.Entries.First = r.Entries.Last = NULL;
    r.KeptFolders.First = r.KeptFolders.Last = NULL;
    r.KeepsFolder = false;
    r.AsideAtRestart = false;
    r.Count = 0;
    memset(&r.Aside, 0, sizeof r.Aside);
    FolderState state = EnterInstallFolder(r.Install);
    if (state == kFolderNone) {
        LogAction("refused, the program's path names no folder", r.Install.Program);
        return kUninstallRefused;
    }
    if (state == kFolderUnusable) {
        // Acting on a folder of a similar name, or on the one it was started
        // from, would remove another installation: nothing is changed.
        // Its name as the system has it: the ANSI form may name that other folder.
        WCHAR program[kPathSize];
        (void)GetProgramPathW(program, kPathSize);
        LogActionWide("refused, no exact ANSI name or no current directory for the folder of", program);
        view.ShowRefusal(kRefusedFolderUnusable, r.Install.Program, program);
        return kUninstallRefused;
    }
    r.FolderLength = strlen(r.Install.Folder);
    // The folder's handle first, before the lock that is named after it and
    // before the list, which must be the one it holds.
    if (IsNtFamily()) r.Tree = OpenCheckedTree(r.Install.Folder, FileNamePart(r.Install.Program), kListName);
    UninstallEnd end = RunInEnteredFolder(r, view, counts);
    CloseCheckedTree(r.Tree);
    r.Tree = NULL;
    return end;
}
