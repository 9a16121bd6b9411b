// Which Windows code page a language is written in, text converted between
// a code page and UTF-8, and whether a text reads as words of the code page
// it is said to be in: a file saved in one code page and declared in
// another shows mojibake in every control.
#pragma once
#include <string>
#include <vector>

namespace lng {

struct Language {
    const char* names;     // English, native (UTF-8) and other names, "|" between them
    const char* code;      // ISO 639-1
    int codePages[2];      // its Windows ANSI code pages (the second 0 when it has one)
    bool rightToLeft;
};

// The language a header's "Language:" value (UTF-8) names: by the name that
// stands first in it, or by the value being its two-letter code; NULL for
// a language lngtool does not know.
const Language* FindLanguage(const std::string& value);

// The language's English name.
std::string EnglishName(const Language& language);

bool UsesCodePage(const Language& language, int codePage);

// "1251", or "1250 or 1251".
std::string CodePagesOf(const Language& language);

// The lead bytes of a double-byte Windows code page (932, 936, 949, 950) as
// the system reports them, for the language file's reader (ProcessBody);
// NULL for a single-byte code page.
const bool* LeadBytesOf(int codePage);

// UTF-8 text in small letters (for shortcut letters, which the system
// matches without case).
std::string LowerUtf8(const std::string& text);

// The first word of text (bytes of codePage) that no language writes in
// that code page: runs of accented letters or capitals after small letters
// in a Latin code page, Latin and other letters mixed in one word, box
// drawing inside a word, half-width katakana or private characters in a
// multi-byte code page. Empty when the text reads as words.
std::string NonsenseWord(const std::string& text, int codePage);

// Converts text of a Windows code page to UTF-8; false for a byte the code
// page lacks (its offset in *bad) or a code page iconv does not know.
bool ToUtf8(const std::string& text, int codePage, std::string* out, size_t* bad = nullptr);

// Converts UTF-8 text to a Windows code page; false for a character the
// code page lacks (the offset of its first byte in *bad).
bool FromUtf8(const std::string& utf8, int codePage, std::string* out, size_t* bad = nullptr);

// Offsets of every byte of text that is no character of the code page;
// false for a code page iconv does not know.
bool FindUndefinedBytes(const std::string& text, int codePage, std::vector<size_t>* bad);

}  // namespace lng
