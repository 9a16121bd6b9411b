/*
 * Reads dialogs, icon groups, strings and raw data from a module's resources by parsing their
 * bytes, so no dialog has to be created. Resource copies one resource into a string, and the
 * parsers walk such a string with a Reader. A read past the end gives zeros and sets a flag that
 * stays set, so the parsers check the flag instead of each length. IconPixel differs: it lets
 * Windows draw the image and reads one pixel back.
 */
#include "tests/support/restemplate.h"

#include <cstring>

namespace restemplate {

HMODULE OpenAsData(const std::string& path)
{
    // Loaded as data, the module runs no code and its imports are not resolved; the handle serves
    // for resource calls. It is NULL on failure, and the caller has to free it.
    return LoadLibraryExA(path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
}

std::string Resource(HMODULE m, LPCSTR type, LPCSTR name)
{
    HRSRC r = FindResourceA(m, name, type);
    // An absent resource and an empty one both give "".
    if (!r) return "";
    HGLOBAL g = LoadResource(m, r);
    DWORD size = SizeofResource(m, r);
    const char* p = g ? (const char*)LockResource(g) : nullptr;
    // The bytes are copied out, so the string stays valid after the module is freed.
    return p ? std::string(p, size) : std::string();
}

std::string Utf8(const std::wstring& w)
{
    // WideCharToMultiByte treats a length of 0 as an error, so empty text returns early.
    if (w.empty()) return "";
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), NULL, 0, NULL, NULL);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), &s[0], n, NULL, NULL);
    return s;
}

namespace {

// Cursor over template bytes; reads past the end give zeros and set bad.
struct Reader {
    // Only a reference is kept, so the string must outlive the Reader.
    const std::string& b;
    size_t pos = 0;
    bool bad = false;
    explicit Reader(const std::string& bytes) : b(bytes) {}
    unsigned Word()
    {
        if (pos + 2 > b.size()) {
            bad = true;
            pos = b.size();
            return 0;
        }
        // Low byte first: 34 12 gives 0x1234. The casts keep bytes from 0x80 up from being
        // sign-extended.
        unsigned v = (unsigned char)b[pos] | ((unsigned char)b[pos + 1] << 8);
        pos += 2;
        return v;
    }
    DWORD Dword()
    {
        // The low word is read in its own statement because the two operands of | have no fixed
        // order of evaluation.
        DWORD lo = Word();
        return lo | ((DWORD)Word() << 16);
    }
    // The cast restores the sign: 0xFFFF becomes -1.
    int Short() { return (short)Word(); }
    // Rounds up to a multiple of 4, so 18 becomes 20 and 20 stays. This counts from the start of
    // the bytes, so the template must begin at 0.
    void AlignDword() { pos = (pos + 3) & ~(size_t)3; }
    std::wstring Sz()
    {
        std::wstring s;
        for (;;) {
            unsigned c = Word();
            // The check of bad ends a string that has no terminating zero.
            if (c == 0 || bad) return s;
            s += (wchar_t)c;
        }
    }
    // A name or ordinal field: 0 (none), 0xFFFF + ordinal, or a string.
    std::string SzOrOrdinal(bool isClass)
    {
        unsigned first = Word();
        if (first == 0) return "";
        // 0xFFFF followed by 0x80 gives "Button" for a class and "#128" otherwise.
        if (first == 0xFFFF) {
            unsigned ord = Word();
            if (isClass) {
                switch (ord) {
                case 0x80: return "Button";
                case 0x81: return "Edit";
                case 0x82: return "Static";
                case 0x83: return "ListBox";
                case 0x84: return "ScrollBar";
                case 0x85: return "ComboBox";
                }
            }
            return "#" + std::to_string(ord);
        }
        // The word just read was already the first character, so the cursor steps back before the
        // string is read.
        pos -= 2;
        return Utf8(Sz());
    }
};

}  // namespace

Dialog ParseDialog(const std::string& bytes)
{
    Dialog d;
    // 18 bytes are the fixed header of a plain template: two double words and five words.
    if (bytes.size() < 18) return d;
    Reader r(bytes);
    unsigned count;
    // An extended template begins with the words 1 and 0xFFFF. In a plain one these bytes belong
    // to the style, so the cursor returns to 0. The two forms also store style and exStyle in
    // opposite order.
    if (r.Word() == 1 && r.Word() == 0xFFFF) {  // DLGTEMPLATEEX
        d.extended = true;
        (void)r.Dword();  // help id
        d.exStyle = r.Dword();
        d.style = r.Dword();
    } else {
        r.pos = 0;
        d.style = r.Dword();
        d.exStyle = r.Dword();
    }
    count = r.Word();
    d.x = r.Short();
    d.y = r.Short();
    d.cx = r.Short();
    d.cy = r.Short();
    d.menu = r.SzOrOrdinal(false);
    d.cls = r.SzOrOrdinal(false);
    d.caption = Utf8(r.Sz());
    if (d.style & (DS_SETFONT | DS_SHELLFONT)) {
        d.pointSize = r.Word();
        if (d.extended) {
            (void)r.Word();  // weight
            (void)r.Word();  // italic, charset
        }
        d.face = Utf8(r.Sz());
    }
    for (unsigned i = 0; i < count && !r.bad; ++i) {
        Control c;
        r.AlignDword();
        if (d.extended) {
            (void)r.Dword();  // help id
            c.exStyle = r.Dword();
            c.style = r.Dword();
        } else {
            c.style = r.Dword();
            c.exStyle = r.Dword();
        }
        c.x = r.Short();
        c.y = r.Short();
        c.cx = r.Short();
        c.cy = r.Short();
        // Plain templates store ids as 16 bits, extended ones as 32, so an id of -1 is read as
        // 0xFFFF or 0xFFFFFFFF.
        c.id = d.extended ? r.Dword() : r.Word();
        c.cls = r.SzOrOrdinal(true);
        c.text = r.SzOrOrdinal(false);
        c.creationBytes = r.Word();
        r.pos += c.creationBytes;
        d.controls.push_back(c);
    }
    // Truncated data leaves found false, though the controls read up to then stay in the result. A
    // dialog with no controls can still be found.
    d.found = !r.bad && d.controls.size() == count;
    return d;
}

Dialog LoadDialog(HMODULE m, const char* name) { return ParseDialog(Resource(m, RT_DIALOG, name)); }

std::vector<IconImage> LoadIconGroup(HMODULE m, LPCSTR name)
{
    std::vector<IconImage> images;
    std::string dir = Resource(m, RT_GROUP_ICON, name);
    if (dir.size() < 6) return images;
    Reader r(dir);
    (void)r.Word();  // reserved
    // Type 1 marks icons; anything else gives an empty list.
    if (r.Word() != 1) return images;
    unsigned count = r.Word();
    for (unsigned i = 0; i < count && !r.bad; ++i) {
        // GRPICONDIRENTRY: width, height, colours, reserved, planes, bit count, bytes, id
        IconImage im;
        unsigned wh = r.Word();
        unsigned cr = r.Word();
        // Width is the low byte and height the high one, so 0x2010 means 16 by 32. A stored 0
        // stands for 256, which does not fit in a byte.
        im.width = (wh & 0xFF) ? (wh & 0xFF) : 256;
        im.height = (wh >> 8) ? (wh >> 8) : 256;
        im.colorCount = cr & 0xFF;
        (void)r.Word();  // planes
        im.bitCount = r.Word();
        (void)r.Dword();  // bytes in resource
        unsigned id = r.Word();
        // The group holds only ids; each image is a resource of its own.
        im.bits = Resource(m, RT_ICON, MAKEINTRESOURCEA(id));
        if (im.bits.size() >= sizeof(BITMAPINFOHEADER)) {
            BITMAPINFOHEADER h;
            memcpy(&h, im.bits.data(), sizeof h);
            im.dibWidth = h.biWidth;
            // An icon's header counts the colour rows and the mask rows together, so a 32-pixel
            // icon normally gives 64 here.
            im.dibHeight = h.biHeight;
            im.dibBitCount = h.biBitCount;
            im.dibColorsUsed = (int)h.biClrUsed;
        }
        if (!r.bad) images.push_back(im);
    }
    return images;
}

static BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR lp)
{
    std::vector<std::string>* out = (std::vector<std::string>*)lp;
    // A numeric name arrives as a number in the pointer and must not be read as text.
    // FindResourceA accepts the "#101" form, so the result can be passed back as a name.
    if (IS_INTRESOURCE(name))
        out->push_back("#" + std::to_string((unsigned)(ULONG_PTR)name));
    else
        out->push_back(name);
    return TRUE;
}

std::vector<std::string> ResourceNames(HMODULE m, LPCSTR type)
{
    std::vector<std::string> names;
    EnumResourceNamesA(m, type, CollectName, (LONG_PTR)&names);
    return names;
}

std::string LoadStringUtf8(HMODULE m, UINT id, bool* found)
{
    // A string table block holds 16 counted strings; a missing one has length 0.
    std::string block = Resource(m, RT_STRING, MAKEINTRESOURCEA(id / 16 + 1));
    *found = false;
    Reader r(block);
    // Strings carry no index, so those before the wanted one must be read through. Id 100 lies in
    // block 100 / 16 + 1 = 7, at i = 4.
    for (unsigned i = 0; i < 16 && !r.bad; ++i) {
        unsigned len = r.Word();
        std::wstring s;
        for (unsigned k = 0; k < len; ++k) s += (wchar_t)r.Word();
        if (i == id % 16) {
            *found = len > 0 && !r.bad;
            return Utf8(s);
        }
    }
    return "";
}

COLORREF IconPixel(const IconImage& image, int x, int y)
{
    HICON icon = CreateIconFromResourceEx((PBYTE)image.bits.data(), (DWORD)image.bits.size(), TRUE,
                                          0x00030000, image.width, image.height, LR_DEFAULTCOLOR);
    if (!icon) return CLR_INVALID;
    // A 32-bit DIB of its own, so the answer does not depend on the display.
    BITMAPINFO bi;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = image.width;
    bi.bmiHeader.biHeight = image.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &pixels, NULL, 0);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all = {0, 0, image.width, image.height};
    // Transparent parts leave the background as it is, so they read as white.
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    DrawIconEx(dc, 0, 0, icon, image.width, image.height, 0, NULL, DI_NORMAL);
    COLORREF c = GetPixel(dc, x, y);
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    DestroyIcon(icon);
    return c;
}

}  // namespace restemplate
