#include "lang/langbody.h"

#include <stdlib.h>
#include <string.h>

#include "lang/langkey.h"
#include "util/chars.h"
#include "util/text.h"

LanguageResources::LanguageResources() : Text(0), TextLength(0), RightToLeft(false) {}

LanguageResources::~LanguageResources()
{
    free(Text);
}

void LanguageResources::Reset()
{
    free(Text);
    Text = 0;
    TextLength = 0;
    LineIndex.Clear();
    RightToLeft = false;
}

int FindMarkerInBlock(const char* block, int n)
{
    for (int i = 0; i <= n - kMarkerBlockOverlap; ++i) {
        if (block[i] == '*' && block[i + 1] == '*' && memcmp(block + i + 2, "*messages**", 11) == 0) return i;
    }
    return -1;
}

static char UnescapedChar(char c)
{
    switch (c) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case '"': return '"';
    case '\\': return '\\';
    default: return 0;
    }
}

int ProcessBody(char* text, int rawLength, const bool* leadBytes)
{
    int j = 0, k = 0;
    while (j < rawLength) {
        char c = text[j++];
        if (c == 0) break;
        // A character of two bytes stays whole: its second byte may be a backslash.
        if (j < rawLength && IsDoubleByteChar(leadBytes, c, text[j])) {
            text[k++] = c;
            text[k++] = text[j++];
            continue;
        }
        // A backslash that is the body's last byte stands for itself.
        if (c == '\\' && j < rawLength) {
            char u = UnescapedChar(text[j]);
            if (u) {
                text[k++] = u;
                ++j;
                continue;
            }
        }
        if (c == '\r' || c == '\n') c = kFormFeed;
        text[k++] = c;
    }
    text[k] = 0;
    return k;
}

// The comparison of strncmp with a count of 8, on unsigned bytes.
static int CompareKeyBytes(const char* a, const char* b)
{
    for (int i = 0; i < 8; ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}

// qsort gives its comparison no context: the body being sorted.
static const char* SortedText;

static int CompareLines(const void* a, const void* b)
{
    return CompareKeyBytes(SortedText + *(const int*)a, SortedText + *(const int*)b);
}

void BuildLineIndex(LanguageResources& object)
{
    object.LineIndex.Clear();
    const char* t = object.Text;
    if (!t) return;
    // The marker's line is never indexed, nor a line within the last eight bytes.
    for (int p = 1; p <= object.TextLength - 9; ++p) {
        if (t[p - 1] == kFormFeed && t[p] != kFormFeed) object.LineIndex.Append(p);
    }
    SortedText = t;
    if (object.LineIndex.ItemCount > 1)
        qsort(object.LineIndex.Items, (size_t)object.LineIndex.ItemCount, sizeof(int), CompareLines);
}

bool AllocateBody(LanguageResources& object)
{
    object.Reset();
    object.Text = (char*)malloc(kBodyAlloc);
    if (!object.Text) return false;
    object.Text[kBodyMax] = 0;
    return true;
}

void PrepareBody(LanguageResources& object, int rawLength, const bool* leadBytes)
{
    if (rawLength > kBodyMax) rawLength = kBodyMax;
    object.TextLength = ProcessBody(object.Text, rawLength, leadBytes);
    BuildLineIndex(object);
}

static const char* SearchSorted(const LanguageResources& object, const char key[8])
{
    const int* base = object.LineIndex.Items;
    int count = object.LineIndex.ItemCount;
    while (count > 0) {
        int half = count / 2;
        const char* line = object.Text + base[half];
        int c = CompareKeyBytes(key, line);
        if (c == 0) return line;
        if (c < 0) {
            count = half;
        } else {
            base += half + 1;
            count -= half + 1;
        }
    }
    return 0;
}

static const char* ScanLines(const LanguageResources& object, const char key[8])
{
    const char* p = object.Text;
    while (*p) {
        // The body is terminated, so each byte compared here exists.
        int i = 0;
        while (i < 8 && p[i] == key[i]) ++i;
        if (i == 8 && p[8] == '=' && p[9] == '"') return p;
        while (*p && *p != kFormFeed) ++p;
        while (*p == kFormFeed) ++p;
    }
    return 0;
}

const char* FindEntryLine(const LanguageResources& object, const char key[8])
{
    if (!object.Text) return 0;
    const char* line = SearchSorted(object, key);
    return line ? line : ScanLines(object, key);
}

bool CopyEntryValue(const LanguageResources& object, const char* line, char* dst, size_t dstSize)
{
    const char* end = object.Text + object.TextLength;  // the terminating NUL
    const char* start = line + 10;
    if (start > end) start = end;  // a short line found by its key alone
    const char* stop = (const char*)memchr(start, kFormFeed, (size_t)(end - start));
    if (stop) {
        ++stop;  // the line's form feed belongs to the value until the quote cut
    } else {
        stop = start + strnlen(start, kLastLineValueMax);
    }
    // The value ends at its line's last double quote.
    const char* quote = 0;
    for (const char* q = start; q < stop; ++q)
        if (*q == '"') quote = q;
    if (quote) stop = quote;
    size_t n = (size_t)(stop - start);
    bool fits = n < dstSize;
    if (!fits) n = dstSize - 1;
    memcpy(dst, start, n);
    dst[n] = 0;
    return fits;
}

void TranslateWith(const LanguageResources& object, char* dst, size_t dstSize, const char* text,
                   const char* context, int kind)
{
    if (dstSize == 0) return;
    const char* line = 0;
    if (object.Text) {
        char key[9];
        FormatKey(ComputeTextKey(text, context, kind), key);
        line = FindEntryLine(object, key);
    }
    if (line) {
        (void)CopyEntryValue(object, line, dst, dstSize);
    } else {
        (void)CopyText(dst, dstSize, text);
    }
}
