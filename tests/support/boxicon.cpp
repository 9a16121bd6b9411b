#include "tests/support/boxicon.h"

#include <vector>

namespace boxicon {
namespace {

struct Standard {
    const char* name;
    LPCSTR id;
};
const Standard kStandard[] = {{"error", IDI_HAND},
                              {"question", IDI_QUESTION},
                              {"warning", IDI_EXCLAMATION},
                              {"information", IDI_ASTERISK},
                              {"application", IDI_APPLICATION}};

BOOL CALLBACK FindIconControl(HWND w, LPARAM lp)
{
    char cls[32];
    GetClassNameA(w, cls, sizeof cls);
    if (_stricmp(cls, "Static") != 0) return TRUE;
    if ((GetWindowLongA(w, GWL_STYLE) & SS_TYPEMASK) != SS_ICON || !IsWindowVisible(w)) return TRUE;
    *(HWND*)lp = w;
    return FALSE;
}

// Pixels of a size x size square: from the screen, or an icon drawn on a background.
std::vector<COLORREF> ScreenPixels(int x, int y, int size)
{
    std::vector<COLORREF> out;
    HDC screen = GetDC(NULL);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) out.push_back(GetPixel(screen, x + i, y + j));
    ReleaseDC(NULL, screen);
    return out;
}

std::vector<COLORREF> IconOn(LPCSTR id, COLORREF background, int size)
{
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ old = SelectObject(dc, bmp);
    HBRUSH brush = CreateSolidBrush(background);
    RECT r = {0, 0, size, size};
    FillRect(dc, &r, brush);
    DrawIconEx(dc, 0, 0, LoadIconA(NULL, id), 0, 0, 0, NULL, DI_NORMAL | DI_DEFAULTSIZE);
    std::vector<COLORREF> out;
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) out.push_back(GetPixel(dc, i, j));
    SelectObject(dc, old);
    DeleteObject(brush);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(NULL, screen);
    return out;
}

int Differences(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// The nearest standard icon when it differs from the shown square in less
// than a twentieth of its pixels, else "".
std::string Nearest(const std::vector<COLORREF>& shown, int size)
{
    const char* best = "";
    int bestDiff = size * size / 20;
    for (const Standard& s : kStandard) {
        int d = Differences(shown, IconOn(s.id, shown[0], size));
        if (d < bestDiff) {
            bestDiff = d;
            best = s.name;
        }
    }
    return best;
}

}  // namespace

std::string ShownIcon(HWND box)
{
    HWND icon = NULL;
    EnumChildWindows(box, FindIconControl, (LPARAM)&icon);
    if (!icon) return "";
    const int size = GetSystemMetrics(SM_CXICON);
    DWORD pid = 0;
    GetWindowThreadProcessId(box, &pid);
    // Tests running side by side put their boxes at the screen's centre: the
    // box goes to a place of its own and is read only while nothing covers it.
    for (int attempt = 0; attempt < 10; ++attempt) {
        RECT b;
        GetWindowRect(box, &b);
        int room = GetSystemMetrics(SM_CXSCREEN) - (b.right - b.left);
        int x = room > 0 ? (int)((pid * 97 + attempt * 131) % (DWORD)room) : 0;
        SetWindowPos(box, HWND_TOPMOST, x, 40 * (attempt % 8), 0, 0, SWP_NOSIZE);
        Sleep(300);
        RECT r;
        GetWindowRect(icon, &r);
        POINT probes[] = {{r.left, r.top}, {r.left + size - 1, r.top + size - 1}, {r.left + size / 2, r.top + size / 2},
                          {r.left + size - 1, r.top}, {r.left, r.top + size - 1}};
        bool uncovered = true;
        for (POINT p : probes) {
            HWND at = WindowFromPoint(p);
            uncovered = uncovered && (at == box || at == icon);
        }
        if (!uncovered) continue;
        std::string name = Nearest(ScreenPixels(r.left, r.top, size), size);
        if (!name.empty()) return name;
    }
    return "";
}

}  // namespace boxicon
