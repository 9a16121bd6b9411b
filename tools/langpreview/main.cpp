// langpreview: the program's dialogs and message boxes with the language
// module and language file beside it, as the program itself loads them.
// Each dialog is made by the program's own dialog procedure, pictured and
// measured: every control whose text does not fit its rectangle, in the
// control's own font as the system draws it, is listed with the key of the
// text to shorten. So are the uninstall's windows: the progress window with
// each of its stage messages, and the question about programs holding
// files. Run under Wine by scripts/preview-lang.sh.
//   langpreview.exe <folder for the pictures and overflow.txt>
// Exit status: 0 every text fits, 1 some do not, 2 the preview failed.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/lifetime.h"
#include "app/runmodes.h"
#include "lang/langkey.h"
#include "lang/language.h"
#include "lang/messages.h"
#include "res/names.h"
#include "res/resource.h"
#include "setupui/dialogs.h"
#include "setupui/progress.h"

namespace {

const DWORD kWindowWait = 10000;  // ms for a message box to appear

struct DialogKind {
    const char* name;
    DLGPROC proc;
};

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

// The program's English dialog, never shown: its texts name the keys.
HWND CreateEnglishDialog(const char* name)
{
    HRSRC found = FindResourceA(ProgramInstance, name, (LPCSTR)RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(ProgramInstance, found) : NULL;
    const void* bytes = loaded ? LockResource(loaded) : NULL;
    if (!bytes) return NULL;
    std::vector<char> copy((const char*)bytes, (const char*)bytes + SizeofResource(ProgramInstance, found));
    ((DLGTEMPLATE*)copy.data())->style &= ~WS_VISIBLE;
    return CreateDialogIndirectParamA(ProgramInstance, (DLGTEMPLATE*)copy.data(), NULL, PlainDialogProc, 0);
}

void PumpMessages()
{
    MSG m;
    while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// The window as the system draws it, frame and children, into a BMP file.
bool SavePicture(HWND window, const std::string& path)
{
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT r;
    if (!GetWindowRect(window, &r)) return false;
    int w = r.right - r.left, h = r.bottom - r.top;
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    void* bits = NULL;
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP picture = CreateDIBSection(screen, (BITMAPINFO*)&info, DIB_RGB_COLORS, &bits, NULL, 0);
    ReleaseDC(NULL, screen);
    if (!dc || !picture) return false;
    HGDIOBJ old = SelectObject(dc, picture);
    // Copied from the window's own surface (Wine's PrintWindow draws no controls).
    HDC from = GetWindowDC(window);
    // The same layout on both sides: a right-to-left window is copied as it shows.
    if (from) SetLayout(dc, GetLayout(from));
    bool drawn = from && BitBlt(dc, 0, 0, w, h, from, 0, 0, SRCCOPY) != FALSE;
    if (from) ReleaseDC(window, from);
    GdiFlush();
    DWORD stride = ((DWORD)w * 3 + 3) & ~3u, size = stride * (DWORD)h;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + size;
    FILE* f = drawn ? fopen(path.c_str(), "wb") : NULL;
    bool ok = f && fwrite(&file, sizeof file, 1, f) == 1 && fwrite(&info, sizeof info, 1, f) == 1 &&
              fwrite(bits, 1, size, f) == size;
    if (f) ok = fclose(f) == 0 && ok;
    SelectObject(dc, old);
    DeleteObject(picture);
    DeleteDC(dc);
    return ok;
}

std::string TextOf(HWND window)
{
    char text[1024];
    int n = GetWindowTextA(window, text, sizeof text);
    return std::string(text, n > 0 ? (size_t)n : 0);
}

std::string ClassOf(HWND window)
{
    char name[64];
    int n = GetClassNameA(window, name, sizeof name);
    return std::string(name, n > 0 ? (size_t)n : 0);
}

// The room the control gives its text and the room the text takes, in pixels.
struct Fit {
    bool measured = false;
    SIZE need = {0, 0}, room = {0, 0};
    bool Fits() const { return !measured || (need.cx <= room.cx && need.cy <= room.cy); }
};

Fit MeasureControl(HWND control)
{
    Fit fit;
    std::string cls = ClassOf(control), text = TextOf(control);
    LONG style = GetWindowLongA(control, GWL_STYLE);
    RECT client;
    if (text.empty() || !GetClientRect(control, &client)) return fit;
    UINT format = DT_CALCRECT | DT_SINGLELINE;
    int roomX = client.right, roomY = client.bottom;
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(control, WM_GETFONT, 0, 0));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    if (lstrcmpiA(cls.c_str(), "Button") == 0) {
        switch (style & BS_TYPEMASK) {
        case BS_GROUPBOX: roomX -= 2 * tm.tmAveCharWidth; break;  // the frame's corners either side of the title
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE: roomX -= GetSystemMetrics(SM_CXMENUCHECK) + tm.tmAveCharWidth / 2; break;
        default: roomX -= 2 * (GetSystemMetrics(SM_CXEDGE) + 1); break;  // the button's 3-D edge
        }
        fit.measured = true;
    } else if (lstrcmpiA(cls.c_str(), "Static") == 0) {
        switch (style & SS_TYPEMASK) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT: format = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS; fit.measured = true; break;
        case SS_LEFTNOWORDWRAP:
        case SS_SIMPLE: fit.measured = true; break;
        default: break;  // pictures and frames hold no text
        }
        if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    }
    // Other classes (the rich edit box) scroll their text.
    if (fit.measured) {
        RECT need = {0, 0, roomX, 0};
        DrawTextA(dc, text.c_str(), -1, &need, format);
        fit.need.cx = need.right;
        fit.need.cy = need.bottom;
        fit.room.cx = roomX;
        fit.room.cy = roomY;
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return fit;
}

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out + "\"";
}

// One line per control of the dialog whose text does not fit.
void ListOverflows(HWND shown, HWND english, const char* name, std::vector<std::string>* lines)
{
    int labels = 0;
    for (HWND e = GetWindow(english, GW_CHILD), c = GetWindow(shown, GW_CHILD); e && c;
         e = GetWindow(e, GW_HWNDNEXT), c = GetWindow(c, GW_HWNDNEXT)) {
        std::string text = TextOf(e);
        if (text.empty()) continue;  // filled in by the program as it runs
        int id = GetDlgCtrlID(e);
        std::string place = id == IDC_STATIC_NOID ? "label " + std::to_string(++labels) : "control " + std::to_string(id);
        Fit fit = MeasureControl(c);
        if (fit.Fits()) continue;
        char key[9];
        FormatKey(ComputeTextKey(text.c_str(), name, kKindDialog), key);
        char line[1400];
        snprintf(line, sizeof line, "%s %s %s: %s needs %ldx%ld pixels, the control gives it %ldx%ld: shorten %s",
                 name, place.c_str(), Quoted(text).c_str(), Quoted(TextOf(c)).c_str(), fit.need.cx, fit.need.cy,
                 fit.room.cx, fit.room.cy, key);
        lines->push_back(line);
    }
}

struct BoxWatch {
    DWORD thread;
    std::string picture;
    bool saved;
};

BOOL CALLBACK FindBox(HWND window, LPARAM found)
{
    if (IsWindowVisible(window) && ClassOf(window) == "#32770") {
        *(HWND*)found = window;
        return FALSE;
    }
    return TRUE;
}

// Waits for the message box of the watched thread, pictures it and answers it.
DWORD WINAPI WatchBox(void* parameter)
{
    BoxWatch* w = (BoxWatch*)parameter;
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWindowWait; Sleep(20)) {
        HWND box = NULL;
        EnumThreadWindows(w->thread, FindBox, (LPARAM)&box);
        if (!box) continue;
        // Answered once the box's thread is back in its message loop: the
        // box has its texts then (it shows while it is still being filled in).
        DWORD_PTR answer = 0;
        (void)SendMessageTimeoutA(box, WM_NULL, 0, 0, SMTO_NORMAL, kWindowWait, &answer);
        w->saved = SavePicture(box, w->picture);
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        return 0;
    }
    return 1;
}

// A message box of the program, pictured by a second thread.
template <class Show> bool PictureBox(const std::string& picture, Show show)
{
    BoxWatch w = {GetCurrentThreadId(), picture, false};
    HANDLE watcher = CreateThread(NULL, 0, WatchBox, &w, 0, NULL);
    if (!watcher) return false;
    show();
    WaitForSingleObject(watcher, kWindowWait + 1000);
    CloseHandle(watcher);
    return w.saved;
}

int ShowBox(int textId, UINT type)
{
    return MessageBoxA(NULL, LoadMessage(textId), LoadMessage(IDS_UNINSTALL_CAPTION), type | MB_SETFOREGROUND);
}

BOOL CALLBACK FindProgress(HWND window, LPARAM found)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != GetCurrentProcessId() || !IsWindowVisible(window) || !GetDlgItem(window, IDC_PROGRESS_BAR)) return TRUE;
    *(HWND*)found = window;
    return FALSE;
}

// The progress window: served by a thread of its own, looked for in the process.
HWND FindProgressWindow()
{
    HWND found = NULL;
    EnumWindows(FindProgress, (LPARAM)&found);
    return found;
}

// The progress window, pictured at its last stage, and each stage message
// measured in its label: the stages are messages, so the key is the message's.
void PreviewProgress(const std::string& out, std::vector<std::string>* lines, bool* pictured)
{
    OpenProgressWindow();
    HWND window = FindProgressWindow();
    if (!window) {
        fputs("langpreview: the progress window was not made\n", stderr);
        *pictured = false;
        return;
    }
    static const int stages[] = {IDS_STAGE_ASSOCIATIONS, IDS_STAGE_INTEGRATION, IDS_STAGE_HOLDERS, IDS_STAGE_FILES};
    for (int id : stages) {
        ShowProgressStage(id);
        PumpMessages();
        HWND label = GetDlgItem(window, IDC_PROGRESS_STAGE);
        Fit fit = MeasureControl(label);
        if (fit.Fits()) continue;
        char english[512];
        if (LoadStringA(ProgramInstance, (UINT)id, english, sizeof english) <= 0) english[0] = 0;
        char key[9];
        FormatKey(ComputeTextKey(english, NULL, kKindMessage), key);
        char line[1400];
        snprintf(line, sizeof line, "%s stage message %d %s: %s needs %ldx%ld pixels, the control gives it %ldx%ld: shorten %s",
                 kProgressDialog, id, Quoted(english).c_str(), Quoted(TextOf(label)).c_str(), fit.need.cx, fit.need.cy,
                 fit.room.cx, fit.room.cy, key);
        lines->push_back(line);
    }
    *pictured = SavePicture(window, out + kProgressDialog + ".bmp") && *pictured;
}

struct OwnedSearch {
    HWND owner, found;
};

BOOL CALLBACK FindOwned(HWND window, LPARAM parameter)
{
    OwnedSearch* s = (OwnedSearch*)parameter;
    if (IsWindowVisible(window) && ClassOf(window) == "#32770" && GetWindow(window, GW_OWNER) == s->owner) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

// The visible dialog of a thread that owner owns.
HWND FindOwnedBy(DWORD thread, HWND owner)
{
    OwnedSearch s = {owner, NULL};
    EnumThreadWindows(thread, FindOwned, (LPARAM)&s);
    return s.found;
}

struct QuestionWatch {
    DWORD thread;
    HWND owner, english;
    std::string picture;
    std::vector<std::string>* lines;
    bool saved;
};

// Waits for the question owned by the progress window, measures and
// pictures it, and leaves the programs running.
DWORD WINAPI WatchQuestion(void* parameter)
{
    QuestionWatch* w = (QuestionWatch*)parameter;
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWindowWait; Sleep(20)) {
        HWND question = FindOwnedBy(w->thread, w->owner);
        if (!question) continue;
        DWORD_PTR answer = 0;
        (void)SendMessageTimeoutA(question, WM_NULL, 0, 0, SMTO_NORMAL, kWindowWait, &answer);
        ListOverflows(question, w->english, kInUseDialog, w->lines);
        w->saved = SavePicture(question, w->picture);
        PostMessageA(question, WM_COMMAND, IDC_REMOVE_AT_RESTART, 0);
        return 0;
    }
    return 1;
}

// The question about programs holding files, as the uninstall asks it.
bool PreviewQuestion(const std::string& out, std::vector<std::string>* lines)
{
    HWND english = CreateEnglishDialog(kInUseDialog);
    // Asked on the progress window's thread, owned by it.
    HWND progress = FindProgressWindow();
    DWORD thread = progress ? GetWindowThreadProcessId(progress, NULL) : GetCurrentThreadId();
    QuestionWatch w = {thread, progress, english, out + kInUseDialog + ".bmp", lines, false};
    HANDLE watcher = english ? CreateThread(NULL, 0, WatchQuestion, &w, 0, NULL) : NULL;
    if (!watcher) return false;
    (void)AskToCloseHolders("OtherArc.exe (OtherArc archive manager)\r\nOtherDisc Burner.exe\r\n");
    WaitForSingleObject(watcher, kWindowWait + 1000);
    CloseHandle(watcher);
    DestroyWindow(english);
    return w.saved;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fputs("usage: langpreview.exe <folder for the pictures>\n", stderr);
        return 2;
    }
    const std::string out = std::string(argv[1]) + "\\";
    (void)CreateDirectoryA(argv[1], NULL);  // there already, or the report says it cannot be written
    ProcessLifetime lifetime(GetModuleHandleA(NULL), NULL, "uninstall.lng");
    HMODULE richEdit = LoadRichEditLibrary();
    SetupRun run = {};
    run.BoldFont = CreateBoldFont();
    run.DialogIcon = LoadIconA(ResourceModule, "KVXICON");
    const DialogKind dialogs[] = {
        {kSetupDialog, SetupDialogProc}, {kContextItemsDialog, ContextItemsDialogProc}, {kDoneDialog, DoneDialogProc}};
    std::vector<std::string> overflows;
    bool pictured = true;
    for (const DialogKind& d : dialogs) {
        HWND english = CreateEnglishDialog(d.name);
        HWND shown = CreateDialogParamA(ResourceModule, d.name, NULL, d.proc, (LPARAM)&run);
        if (!english || !shown) {
            fprintf(stderr, "langpreview: cannot make the dialog %s (%lu)\n", d.name, GetLastError());
            return 2;
        }
        ShowWindow(shown, SW_SHOWNORMAL);
        PumpMessages();
        pictured = SavePicture(shown, out + d.name + ".bmp") && pictured;
        ListOverflows(shown, english, d.name, &overflows);
        DestroyWindow(shown);
        DestroyWindow(english);
        PumpMessages();
    }
    char path[1024];
    if (!GetModuleFileNameA(NULL, path, sizeof path)) path[0] = 0;
    pictured = PictureBox(out + "confirm.bmp", [] { ShowBox(IDS_CONFIRM_UNINSTALL, MB_YESNO | MB_ICONQUESTION); }) && pictured;
    pictured = PictureBox(out + "warning.bmp", [&] {
        char text[512];
        (void)ComposeWarningText(text, sizeof text, path);
        MessageBoxA(NULL, text, LoadMessage(IDS_UNINSTALL_CAPTION), MB_ICONINFORMATION | MB_SETFOREGROUND);
    }) && pictured;
    pictured = PictureBox(out + "listfile.bmp", [] {
        ShowNameMessage(IDS_CANNOT_OPEN_LIST, "Cannot open list file %s", "Uninstall.lst", IDS_UNINSTALL_CAPTION,
                        MB_ICONERROR);
    }) && pictured;
    pictured = PictureBox(out + "reboot.bmp", [] { ShowBox(IDS_REBOOT_NEEDED, MB_ICONINFORMATION); }) && pictured;
    pictured = PictureBox(out + "folder.bmp", [&] {
        ShowNameMessage(IDS_FOLDER_UNUSABLE, "Cannot uninstall Quonzel from %s", path, IDS_UNINSTALL_CAPTION,
                        MB_ICONERROR);
    }) && pictured;
    PreviewProgress(out, &overflows, &pictured);
    pictured = PreviewQuestion(out, &overflows) && pictured;
    CloseProgressWindow();
    DeleteObject(run.BoldFont);
    if (richEdit) FreeLibrary(richEdit);

    FILE* report = fopen((out + "overflow.txt").c_str(), "wb");
    for (const std::string& line : overflows) {
        printf("%s\n", line.c_str());
        if (report) fprintf(report, "%s\r\n", line.c_str());
    }
    bool reported = report && fclose(report) == 0;
    if (!pictured || !reported) {
        fputs("langpreview: a picture or the list could not be written\n", stderr);
        return 2;
    }
    return overflows.empty() ? 0 : 1;
}
