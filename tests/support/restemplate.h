// Reading compiled resources back: dialog templates, icon groups, strings.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace restemplate {

struct Control {
    unsigned id = 0;
    std::string cls;  // "Button", "Static", ... for the predefined ordinals
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string text;  // UTF-8
    unsigned creationBytes = 0;
};

struct Dialog {
    bool found = false;
    bool extended = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string menu, cls, caption;  // UTF-8
    int pointSize = 0;
    std::string face;
    std::vector<Control> controls;
};

struct IconImage {
    int width = 0, height = 0;     // from the group entry
    int bitCount = 0;              // from the group entry
    int colorCount = 0;            // from the group entry
    int dibWidth = 0, dibHeight = 0, dibBitCount = 0, dibColorsUsed = 0;
    std::string bits;              // the RT_ICON resource as stored
};

// Module opened as data: its code never runs.
HMODULE OpenAsData(const std::string& path);

std::string Resource(HMODULE m, LPCSTR type, LPCSTR name);
Dialog ParseDialog(const std::string& bytes);
Dialog LoadDialog(HMODULE m, const char* name);
std::vector<IconImage> LoadIconGroup(HMODULE m, LPCSTR name);
std::vector<std::string> ResourceNames(HMODULE m, LPCSTR type);  // "#n" for numbered ones
// The string with that id as UTF-8, found=false when the table lacks it.
std::string LoadStringUtf8(HMODULE m, UINT id, bool* found);
std::string Utf8(const std::wstring& w);

// Colour of the icon image's pixel (x, y) drawn over white; white where transparent.
COLORREF IconPixel(const IconImage& image, int x, int y);

}  // namespace restemplate
