#include "tools/lngtool/codepage.h"

#include <errno.h>
#include <iconv.h>
#include <locale.h>
#include <string.h>
#include <strings.h>
#include <wctype.h>

#include <vector>


namespace lng {

namespace {

// Names as translators write them in the header: English, native, and
// forms without their accents. More specific names stand first.
const Language kLanguages[] = {
    {"English", "en", {1252, 0}, false},
    {"German|Deutsch", "de", {1252, 0}, false},
    {"French|Fran\xC3\xA7" "ais|Francais", "fr", {1252, 0}, false},
    {"Spanish|Espa\xC3\xB1ol|Espanol|Castellano", "es", {1252, 0}, false},
    {"Italian|Italiano", "it", {1252, 0}, false},
    {"Portuguese|Portugu\xC3\xAAs|Portugues", "pt", {1252, 0}, false},
    {"Dutch|Nederlands", "nl", {1252, 0}, false},
    {"Danish|Dansk", "da", {1252, 0}, false},
    {"Swedish|Svenska", "sv", {1252, 0}, false},
    {"Norwegian|Norsk|Bokm\xC3\xA5l|Nynorsk", "no", {1252, 0}, false},
    {"Finnish|Suomi", "fi", {1252, 0}, false},
    {"Icelandic|\xC3\x8Dslenska|Islenska", "is", {1252, 0}, false},
    {"Catalan|Catal\xC3\xA0", "ca", {1252, 0}, false},
    {"Basque|Euskara", "eu", {1252, 0}, false},
    {"Galician|Galego", "gl", {1252, 0}, false},
    {"Indonesian|Bahasa Indonesia", "id", {1252, 0}, false},
    {"Malay|Bahasa Melayu", "ms", {1252, 0}, false},
    {"Afrikaans", "af", {1252, 0}, false},
    {"Polish|Polski", "pl", {1250, 0}, false},
    {"Czech|\xC4\x8C" "e\xC5\xA1tina|Cestina", "cs", {1250, 0}, false},
    {"Slovak|Sloven\xC4\x8Dina|Slovencina", "sk", {1250, 0}, false},
    {"Slovenian|Slovene|Sloven\xC5\xA1\xC4\x8Dina|Slovenscina", "sl", {1250, 0}, false},
    {"Hungarian|Magyar", "hu", {1250, 0}, false},
    {"Croatian|Hrvatski", "hr", {1250, 0}, false},
    {"Romanian|Rom\xC3\xA2n\xC4\x83|Romana", "ro", {1250, 0}, false},
    {"Albanian|Shqip", "sq", {1250, 0}, false},
    {"Serbian|Srpski|\xD0\xA1\xD1\x80\xD0\xBF\xD1\x81\xD0\xBA\xD0\xB8", "sr", {1250, 1251}, false},
    {"Bosnian|Bosanski", "bs", {1250, 1251}, false},
    {"Russian|\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", "ru", {1251, 0}, false},
    {"Ukrainian|\xD0\xA3\xD0\xBA\xD1\x80\xD0\xB0\xD1\x97\xD0\xBD\xD1\x81\xD1\x8C\xD0\xBA\xD0\xB0", "uk", {1251, 0}, false},
    {"Belarusian|\xD0\x91\xD0\xB5\xD0\xBB\xD0\xB0\xD1\x80\xD1\x83\xD1\x81\xD0\xBA\xD0\xB0\xD1\x8F", "be", {1251, 0}, false},
    {"Bulgarian|\xD0\x91\xD1\x8A\xD0\xBB\xD0\xB3\xD0\xB0\xD1\x80\xD1\x81\xD0\xBA\xD0\xB8", "bg", {1251, 0}, false},
    {"Macedonian|\xD0\x9C\xD0\xB0\xD0\xBA\xD0\xB5\xD0\xB4\xD0\xBE\xD0\xBD\xD1\x81\xD0\xBA\xD0\xB8", "mk", {1251, 0}, false},
    {"Kazakh", "kk", {1251, 0}, false},
    {"Greek|\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", "el", {1253, 0}, false},
    {"Turkish|T\xC3\xBCrk\xC3\xA7" "e|Turkce", "tr", {1254, 0}, false},
    {"Azerbaijani|Az\xC9\x99rbaycan", "az", {1254, 1251}, false},
    {"Hebrew|\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA", "he", {1255, 0}, true},
    {"Arabic|\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9", "ar", {1256, 0}, true},
    {"Persian|Farsi|\xD9\x81\xD8\xA7\xD8\xB1\xD8\xB3\xDB\x8C", "fa", {1256, 0}, true},
    {"Urdu|\xD8\xA7\xD8\xB1\xD8\xAF\xD9\x88", "ur", {1256, 0}, true},
    {"Estonian|Eesti", "et", {1257, 0}, false},
    {"Latvian|Latvie\xC5\xA1u|Latviesu", "lv", {1257, 0}, false},
    {"Lithuanian|Lietuvi\xC5\xB3|Lietuviu", "lt", {1257, 0}, false},
    {"Vietnamese|Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t", "vi", {1258, 0}, false},
    {"Thai|\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2", "th", {874, 0}, false},
    {"Japanese|\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "ja", {932, 0}, false},
    {"Simplified Chinese|Chinese (Simplified)|\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87", "zh-CN", {936, 0}, false},
    {"Traditional Chinese|Chinese (Traditional)|\xE7\xB9\x81\xE9\xAB\x94\xE4\xB8\xAD\xE6\x96\x87", "zh-TW", {950, 0}, false},
    {"Chinese|\xE4\xB8\xAD\xE6\x96\x87", "zh", {936, 950}, false},
    {"Korean|\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", "ko", {949, 0}, false},
};

bool IsAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Where name stands in value as a word of its own (ASCII letters compared
// without case), or npos.
size_t FindName(const std::string& value, const std::string& name)
{
    for (size_t at = 0; at + name.size() <= value.size(); ++at) {
        if (strncasecmp(value.c_str() + at, name.c_str(), name.size()) != 0) continue;
        bool before = at > 0 && IsAsciiAlnum(value[at - 1]);
        bool after = at + name.size() < value.size() && IsAsciiAlnum(value[at + name.size()]);
        if (!before && !after) return at;
    }
    return std::string::npos;
}

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

locale_t Utf8Locale()
{
    static locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
    return l;
}

bool IsLetter(wchar_t c)
{
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c >= 0x300 && c <= 0x36F) return true;  // combining accents belong to their letter
    return Utf8Locale() && iswalpha_l((wint_t)c, Utf8Locale());
}

bool IsUpper(wchar_t c) { return Utf8Locale() && iswupper_l((wint_t)c, Utf8Locale()); }
bool IsLower(wchar_t c) { return Utf8Locale() && iswlower_l((wint_t)c, Utf8Locale()); }

bool IsLatin(wchar_t c)
{
    return c < 0x250 || (c >= 0x1E00 && c <= 0x1EFF) || (c >= 0x300 && c <= 0x36F);
}

bool IsCjk(wchar_t c)
{
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF);
}

bool IsArabic(wchar_t c)
{
    return (c >= 0x600 && c <= 0x6FF) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool IsSpace(wchar_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0;
}

// Arrows, mathematical and technical signs, box drawing, blocks, shapes.
bool IsDrawing(wchar_t c)
{
    return c >= 0x2190 && c <= 0x2BFF;
}

bool DecodeUtf8(const std::string& s, std::vector<wchar_t>* out)
{
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + (size_t)extra >= s.size())) return false;
        wchar_t w = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            unsigned char t = (unsigned char)s[i + (size_t)k];
            if ((t & 0xC0) != 0x80) return false;
            w = (w << 6) | (t & 0x3F);
        }
        out->push_back(w);
        i += (size_t)extra + 1;
    }
    return true;
}

std::string EncodeUtf8(const std::vector<wchar_t>& w, size_t begin, size_t end)
{
    std::string out;
    for (size_t i = begin; i < end; ++i) {
        unsigned long c = (unsigned long)w[i];
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool IsLatinCodePage(int codePage)
{
    return codePage == 1250 || codePage == 1252 || codePage == 1254 || codePage == 1257 || codePage == 1258;
}

bool IsMultiByte(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// The character at i makes its word nonsense in the code page.
bool IsOdd(const std::vector<wchar_t>& w, size_t i, int codePage)
{
    wchar_t c = w[i], next = i + 1 < w.size() ? w[i + 1] : 0, prev = i > 0 ? w[i - 1] : 0;
    // A sign inside a word: no language writes a letter, a quotation mark and
    // a letter (the apostrophe, the middle dot of l·l and dashes aside).
    if (!IsMultiByte(codePage) && c >= 0x80 && !IsLetter(c) && IsLetter(prev) && IsLetter(next) && c != 0x2019 &&
        c != 0xB7 && !(c >= 0x2010 && c <= 0x2015))
        return true;
    // A small letter followed by a capital, one of them accented.
    if (next && IsLetter(c) && IsLetter(next) && IsLower(c) && IsUpper(next) && (c >= 0x80 || next >= 0x80)) return true;
    if (IsLatinCodePage(codePage)) {
        size_t run = 0;
        for (size_t k = i; k < w.size() && w[k] >= 0x80 && !IsSpace(w[k]); ++k) ++run;
        return run >= 4 && (i == 0 || w[i - 1] < 0x80 || IsSpace(w[i - 1]));
    }
    if (IsMultiByte(codePage)) {
        if (c >= 0xE000 && c <= 0xF8FF) return true;
        // Half-width katakana are Japanese of their own; between Latin
        // letters they and ideographs are Western text read as 932.
        bool halfWidth = c >= 0xFF61 && c <= 0xFF9F;
        return (IsCjk(c) || halfWidth) && prev < 0x80 && IsLetter(prev) && next >= 'a' && next <= 'z';
    }
    // Letters of the code page's own script with Latin ones in one word;
    // Arabic writes its one-letter words (wa, bi, li ...) joined to the
    // next, a Latin name too (ZIP after wa, "and ZIP").
    if (IsLetter(c) && c >= 0x80 && !IsLatin(c) && !IsArabic(c) &&
        ((IsLetter(prev) && IsLatin(prev)) || (IsLetter(next) && IsLatin(next))))
        return true;
    return IsDrawing(c) && (IsLetter(prev) || IsLetter(next));
}

struct LeadByteTable {
    int codePage;
    unsigned char ranges[2][2];  // first and last lead byte of each range
    bool flags[256];
};

// The lead-byte ranges of the system's CPINFO for each double-byte code page.
LeadByteTable kLeadBytes[] = {
    {932, {{0x81, 0x9F}, {0xE0, 0xFC}}, {}},
    {936, {{0x81, 0xFE}, {0, 0}}, {}},
    {949, {{0x81, 0xFE}, {0, 0}}, {}},
    {950, {{0x81, 0xFE}, {0, 0}}, {}},
};

}  // namespace

const bool* LeadBytesOf(int codePage)
{
    for (LeadByteTable& t : kLeadBytes) {
        if (t.codePage != codePage) continue;
        for (const auto& r : t.ranges)
            for (int b = r[0]; r[0] && b <= r[1]; ++b) t.flags[b] = true;
        return t.flags;
    }
    return nullptr;
}

const Language* FindLanguage(const std::string& value)
{
    std::string v = Trim(value);
    const Language* best = nullptr;
    size_t bestAt = std::string::npos, bestLength = 0;
    for (const Language& l : kLanguages) {
        if (strcasecmp(v.c_str(), l.code) == 0) return &l;
        std::string names = l.names;
        for (size_t start = 0; start <= names.size();) {
            size_t bar = names.find('|', start);
            if (bar == std::string::npos) bar = names.size();
            std::string name = names.substr(start, bar - start);
            size_t at = FindName(v, name);
            if (at != std::string::npos && (at < bestAt || (at == bestAt && name.size() > bestLength))) {
                best = &l;
                bestAt = at;
                bestLength = name.size();
            }
            start = bar + 1;
        }
    }
    return best;
}

std::string EnglishName(const Language& language)
{
    const char* bar = strchr(language.names, '|');
    return bar ? std::string(language.names, (size_t)(bar - language.names)) : std::string(language.names);
}

bool UsesCodePage(const Language& language, int codePage)
{
    return codePage == language.codePages[0] || (language.codePages[1] && codePage == language.codePages[1]);
}

std::string CodePagesOf(const Language& language)
{
    std::string out = std::to_string(language.codePages[0]);
    if (language.codePages[1]) out += " or " + std::to_string(language.codePages[1]);
    return out;
}

std::string LowerUtf8(const std::string& text)
{
    std::vector<wchar_t> w;
    if (!DecodeUtf8(text, &w)) return text;
    for (wchar_t& c : w)
        if (Utf8Locale()) c = (wchar_t)towlower_l((wint_t)c, Utf8Locale());
    return EncodeUtf8(w, 0, w.size());
}

std::string NonsenseWord(const std::string& text, int codePage)
{
    std::vector<wchar_t> w;
    std::string utf8;
    if (codePage == 65001) {
        if (!DecodeUtf8(text, &w)) return text;
    } else if (!ToUtf8(text, codePage, &utf8) || !DecodeUtf8(utf8, &w)) {
        return std::string();  // bytes the code page lacks are reported on their own
    }
    for (size_t i = 0; i < w.size(); ++i) {
        if (!IsOdd(w, i, codePage)) continue;
        size_t b = i, e = i;
        while (b > 0 && !IsSpace(w[b - 1])) --b;
        while (e < w.size() && !IsSpace(w[e])) ++e;
        return EncodeUtf8(w, b, e);
    }
    return std::string();
}

// The whole text from one iconv encoding to another in at most growth
// bytes a byte; false for a byte it cannot convert (its offset in *bad) or
// an encoding iconv does not know.
static bool ConvertWhole(const std::string& text, const char* from, const char* to, size_t growth,
                         std::string* out, size_t* bad)
{
    if (bad) *bad = std::string::npos;
    out->clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) return false;
    std::vector<char> buffer(text.size() * growth + 16);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* o = buffer.data();
    size_t outLeft = buffer.size();
    bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != (size_t)-1;
    // Some code pages (1255, 1258) hold back a letter for a following accent.
    ok = ok && iconv(cd, nullptr, nullptr, &o, &outLeft) != (size_t)-1;
    if (!ok && bad) *bad = text.size() - inLeft;
    iconv_close(cd);
    if (ok) out->assign(buffer.data(), (size_t)(o - buffer.data()));
    return ok;
}

bool ToUtf8(const std::string& text, int codePage, std::string* out, size_t* bad)
{
    if (codePage != 65001) return ConvertWhole(text, ("CP" + std::to_string(codePage)).c_str(), "UTF-8", 4, out, bad);
    if (bad) *bad = std::string::npos;
    *out = text;
    return true;
}

bool FromUtf8(const std::string& utf8, int codePage, std::string* out, size_t* bad)
{
    if (codePage != 65001) return ConvertWhole(utf8, "UTF-8", ("CP" + std::to_string(codePage)).c_str(), 2, out, bad);
    if (bad) *bad = std::string::npos;
    *out = utf8;
    return true;
}

bool FindUndefinedBytes(const std::string& text, int codePage, std::vector<size_t>* bad)
{
    bad->clear();
    if (codePage == 65001) return true;
    std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == (iconv_t)-1) return false;
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* o = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != (size_t)-1) break;
        if (errno == E2BIG) continue;
        // No character here: note it and go on after it.
        bad->push_back(text.size() - inLeft);
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return true;
}

}  // namespace lng
