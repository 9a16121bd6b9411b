#include "lang/dialoghook.h"


#include "lang/dialogscale.h"
#include "lang/language.h"
#include "lang/textlimits.h"
#include "util/path.h"

enum { kMaxScaledChildren = 512 };

void MirrorWindow(HWND window)
{
    if (!IsRightToLeft()) return;
    LONG style = GetWindowLongA(window, GWL_EXSTYLE);
    (void)SetWindowLongA(window, GWL_EXSTYLE, style | WS_EX_LAYOUTRTL);
}

bool ReadDialogScale(const char* templateName, int* width, int* height)
{
    char value[kScaleEntrySize];
    TranslateText(value, sizeof value, "", templateName, kKindDialog);
    return ParseDialogScale(value, width, height);
}

static void TranslateWindowText(HWND window, const char* templateName)
{
    char text[kDialogTextSize];
    text[0] = 0;
    (void)GetWindowTextA(window, text, sizeof text);
    // An empty text would fetch the scaling entry, whose key is that of "".
    if (!text[0]) return;
    TranslateText(text, sizeof text, text, templateName, kKindDialog);
    (void)SetWindowTextA(window, text);
}

static bool IsDropDownCombo(HWND child)
{
    char className[kDialogTextSize];
    if (!GetClassNameA(child, className, sizeof className)) return false;
    if (CompareNamesNoCase(className, "COMBOBOX") != 0) return false;
    // The low two bits hold the combo type: CBS_SIMPLE is 1, CBS_DROPDOWN 2, CBS_DROPDOWNLIST 3. A
    // simple combo's list is always shown, so its window rectangle already covers it.
    return (GetWindowLongA(child, GWL_STYLE) & 3) != CBS_SIMPLE;
}

static void ScaleChild(HWND child, const RECT& wr, int fx, int fy, int w, int h)
{
    RECT r;
    if (!GetWindowRect(child, &r)) return;
    // Taking off half of fx and the caller's reduced fy turns screen offsets into approximate
    // client positions, as SetWindowPos expects for a child. With wr.left 100, r.left 153 and fx
    // 7, x is 50 before scaling.
    int x = ScaleLength(r.left - wr.left - fx / 2, w);
    int y = ScaleLength(r.top - wr.top - fy, h);
    int cx = ScaleLength(r.right - r.left + 1, w);
    int cy = ScaleLength(r.bottom - r.top + 1, h);
    if (IsDropDownCombo(child)) {
        RECT d = {0, 0, 0, 0};
        (void)SendMessageA(child, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&d);
        // The height set on a drop-down combo includes its list; without this the list would have
        // little room to open.
        cy += ScaleLength(d.bottom - d.top + 1, h);
    }
    (void)SetWindowPos(child, NULL, x, y, cx, cy, SWP_NOZORDER | SWP_NOOWNERZORDER);
}

void TranslateDialog(HWND dialog, const char* templateName)
{
    int w = 100, h = 100;
    bool scaled = ReadDialogScale(templateName, &w, &h);
    RECT wr = {0, 0, 0, 0}, cr = {0, 0, 0, 0};
    (void)GetWindowRect(dialog, &wr);
    (void)GetClientRect(dialog, &cr);
    // The non-client widths, each plus one.
    int fx = (wr.right - wr.left + 1) - cr.right;
    int fy = (wr.bottom - wr.top + 1) - cr.bottom;
    if (scaled) {
        (void)SetWindowPos(dialog, NULL, 0, 0, ScaleLength(cr.right, w) + fx, ScaleLength(cr.bottom, h) + fy,
                           SWP_NOZORDER | SWP_NOMOVE | SWP_NOOWNERZORDER);
    }
    TranslateWindowText(dialog, templateName);
    fy -= GetSystemMetrics(SM_CYDLGFRAME);
    HWND first = GetWindow(dialog, GW_CHILD);
    HWND child = first;
    for (int i = 0; child && i < kMaxScaledChildren; ++i) {
        TranslateWindowText(child, templateName);
        if (scaled) ScaleChild(child, wr, fx, fy, w, h);
        child = GetWindow(child, GW_HWNDNEXT);
        if (child == first) break;
    }
}

void TranslateDialogMessage(HWND window, UINT message, WPARAM, LPARAM, const char* templateName)
{
    switch (message) {
    case WM_SETFONT:
        MirrorWindow(window);
        break;
    case WM_INITDIALOG:
        TranslateDialog(window, templateName);
        break;
    }
}

const char* RequestedHelpTopic(UINT message, WPARAM wParam, LPARAM, const char* helpTopic)
{
    switch (message) {
    case WM_HELP:
        return helpTopic;
    case WM_COMMAND:
        return LOWORD(wParam) == IDHELP ? helpTopic : NULL;
    }
    return NULL;
}
