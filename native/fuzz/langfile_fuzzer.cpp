// Fuzzes the language file as a whole: the marker search, the body
// processing, the line index and every lookup, with buffers of exact size
// so that the sanitizers see any write or read past them, and each result
// held against the plain reading of the format in langref.h.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "lang/dialogscale.h"
#include "lang/langbody.h"
#include "lang/langkey.h"
#include "lang/memsource.h"
#include "native/fuzz/langref.h"

static void Check(bool condition, const char* what)
{
    if (condition) return;
    fprintf(stderr, "langfile_fuzzer: %s\n", what);
    abort();
}

static void Check(bool condition) { Check(condition, "a promise of the language file code does not hold"); }

// got is one of the values the reference allows, cut to a destination of size bytes.
static bool IsOneOf(const std::string& got, const std::vector<std::string>& values, size_t size)
{
    for (const std::string& v : values)
        if (got == v.substr(0, size - 1)) return true;
    return false;
}

static const size_t kSizes[] = {1, 2, 11, 255, 256, 512, 520, 1024};

// TranslateWith against the reference, for each destination size and in place.
static void CompareTranslation(const LanguageResources& object, const std::string& body, const char* text,
                               const char* context, int kind)
{
    std::vector<std::string> values = langref::Values(body, langref::Key(text, context, kind));
    if (values.empty()) values.push_back(text);
    for (size_t size : kSizes) {
        std::vector<char> dst(size);
        TranslateWith(object, dst.data(), size, text, context, kind);
        Check(IsOneOf(dst.data(), values, size), "a translation differs from the reference");
    }
}

// The entry lookup by key against the reference: found or not, and its value.
static void CompareKey(const LanguageResources& object, const std::string& body, const char key[8])
{
    std::vector<std::string> values = langref::Values(body, std::string(key, 8));
    const char* line = FindEntryLine(object, key);
    Check((line != nullptr) == !values.empty(), "an entry is found where the reference finds none, or not found");
    if (!line) return;
    char small[3], big[1024];
    (void)CopyEntryValue(object, line, small, sizeof small);
    (void)CopyEntryValue(object, line, big, sizeof big);
    Check(IsOneOf(small, values, sizeof small) && IsOneOf(big, values, sizeof big),
          "an entry's value differs from the reference");
}

static void TranslateIntoSizes(const LanguageResources& object, const char* text, const char* context, int kind)
{
    static const size_t sizes[] = {1, 2, 11, 255, 256, 512, 520, 1024};
    for (size_t size : sizes) {
        char* dst = (char*)malloc(size);
        TranslateWith(object, dst, size, text, context, kind);
        Check(strnlen(dst, size) < size);
        if (size == 520) {
            int w, h;
            (void)ParseDialogScale(dst, &w, &h);
        }
        free(dst);
    }
    // In place, as the program calls it.
    char same[512];
    size_t n = strnlen(text, sizeof same - 1);
    memcpy(same, text, n);
    same[n] = 0;
    TranslateWith(object, same, sizeof same, same, context, kind);
    Check(strnlen(same, sizeof same) < sizeof same);
}

// The lead bytes of code page 932 as the system reports them.
static const bool* LeadBytes932()
{
    static bool lead[256];
    for (int b = 0; b < 256; ++b) lead[b] = langref::IsLead932((unsigned char)b);
    return lead;
}

static void ReadAndLookUp(const uint8_t* data, size_t size, bool japanese)
{
    LanguageResources object;
    MemorySource source(data, size);
    std::string raw;
    bool marked = langref::FindBody(std::string((const char*)data, size), &raw);
    if (!LoadBodyFrom(object, source, japanese ? LeadBytes932() : nullptr)) {
        Check(object.Text == nullptr);
        Check(!marked, "the reference finds a marker the program does not");
        return;
    }
    Check(marked, "the program finds a marker the reference does not");
    Check(object.Text != nullptr);
    Check(object.TextLength >= 0 && object.TextLength <= kBodyMax);
    Check(object.Text[object.TextLength] == 0);
    Check(strlen(object.Text) == (size_t)object.TextLength);
    const std::string body = langref::ProcessBody(raw, japanese);
    Check(body == std::string(object.Text, (size_t)object.TextLength), "the body differs from the reference");

    const Array<int>& index = object.LineIndex;
    for (int i = 0; i < index.ItemCount; ++i) {
        int p = index.Items[i];
        Check(p >= 1 && p <= object.TextLength - 9);
        if (i > 0) Check(strncmp(object.Text + index.Items[i - 1], object.Text + p, 8) <= 0);
    }

    static const struct {
        const char* text;
        const char* context;
        int kind;
    } kLookups[] = {{"Done", "DONEDLG", 1}, {"", "SETUPDLG", 1}, {"LTR", "LTR", 1}, {"Uninstall completed", nullptr, 0}};
    for (const auto& l : kLookups) {
        TranslateIntoSizes(object, l.text, l.context, l.kind);
        CompareTranslation(object, body, l.text, l.context, l.kind);
    }

    // Every indexed line looked up by its own first eight bytes, as a key
    // would be, and through the scan.
    for (int i = 0; i < index.ItemCount && i < 64; ++i) {
        char key[9];
        memcpy(key, object.Text + index.Items[i], 8);
        key[8] = 0;
        const char* line = FindEntryLine(object, key);
        Check(line != nullptr);
        Check(line >= object.Text && line < object.Text + object.TextLength);
        char small[3], big[1024];
        (void)CopyEntryValue(object, line, small, sizeof small);
        (void)CopyEntryValue(object, line, big, sizeof big);
        Check(strlen(big) < sizeof big);
        CompareKey(object, body, key);
        // The same key one digit off, most often in no line at all.
        key[7] = key[7] == '0' ? '1' : '0';
        CompareKey(object, body, key);
    }
    // Keys at the starts of the lines the index leaves out (the first, the
    // last few), found only by the scan if at all.
    for (size_t p = 0, n = 0; p + 8 <= body.size() && n < 64; ++n) {
        CompareKey(object, body, body.c_str() + p);
        while (p < body.size() && body[p] != langref::kFormFeed) ++p;
        while (p < body.size() && body[p] == langref::kFormFeed) ++p;
    }
}

// Each input read as a file of a single-byte code page and as one of 932.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadAndLookUp(data, size, false);
    ReadAndLookUp(data, size, true);
    return 0;
}
