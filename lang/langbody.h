// The language file uninstall.lng in memory: finding its "***messages**"
// marker, processing its body in place, the sorted line index and the key
// lookup. Free of windows.h: the program, the native tests, the fuzzer and
// the translator's tool share it.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "lang/array.h"

enum {
    kMarkerLength = 13,
    kMarkerBlockSize = 8192,
    kMarkerBlockOverlap = 16,
    kMarkerBlockCount = 64,
    kBodyMax = 65536,
    kBodyAlloc = 65536 + 1024,
    kLastLineValueMax = 255,
    kFormFeed = 0x0C,
};

// The loaded language file. Text is none while no file is loaded.
class LanguageResources {
public:
    LanguageResources();
    ~LanguageResources();
    // Back to the state before loading (no body, no index, left to right).
    void Reset();

    char* Text;
    int TextLength;
    Array<int> LineIndex;  // offsets of line starts, sorted by their first eight bytes
    bool RightToLeft;

private:
    LanguageResources(const LanguageResources&);
    LanguageResources& operator=(const LanguageResources&);
};

// Offset of the marker in a block of n bytes (looked for at 0 to n - 16), or -1.
int FindMarkerInBlock(const char* block, int n);

// Processes rawLength bytes at text in place (escapes, line breaks to form
// feeds, a NUL ends the body) and terminates the result; text must hold
// rawLength + 1 bytes. The body is read by characters of its code page:
// with leadBytes (NULL for a single-byte code page) a lead byte takes its
// second byte (IsDoubleByteChar), so the second byte 0x5C of a Japanese
// character never starts an escape. A negative rawLength (a
// failed read) gives the empty body. Returns the processed length.
int ProcessBody(char* text, int rawLength, const bool* leadBytes = NULL);

// Fills object.LineIndex from object.Text and sorts it.
void BuildLineIndex(LanguageResources& object);

// Processes a body just read into object.Text (rawLength bytes, or -1) and
// indexes it.
void PrepareBody(LanguageResources& object, int rawLength, const bool* leadBytes = NULL);

// The entry line of an eight-digit key, or NULL.
const char* FindEntryLine(const LanguageResources& object, const char key[8]);

// Copies the value of the entry whose line starts at line into dst
// (dstSize > 0 bytes), cut to fit with its terminator. Returns false when
// the value had to be cut.
bool CopyEntryValue(const LanguageResources& object, const char* line, char* dst, size_t dstSize);

// The translation of text (context may be NULL) into dst, or text itself;
// dst may be text. Always terminated within dstSize (> 0).
void TranslateWith(const LanguageResources& object, char* dst, size_t dstSize, const char* text,
                   const char* context, int kind);

// Finds the marker and loads the body from a source with the File
// interface: GetPos(), ReadBlock(buffer, count) and SetPos(offset, 0),
// reading its body by the characters of leadBytes' code page (ProcessBody).
// Returns false when nothing was loaded (no marker, no memory).
template <class Source> bool LoadBodyFrom(LanguageResources& object, Source& source, const bool* leadBytes = NULL);

// ---------------------------------------------------------------------------

bool AllocateBody(LanguageResources& object);

template <class Source> bool LoadBodyFrom(LanguageResources& object, Source& source, const bool* leadBytes)
{
    char block[kMarkerBlockSize];
    long long marker = -1;
    for (int b = 0; b < kMarkerBlockCount && marker < 0; ++b) {
        uint32_t start = (uint32_t)source.GetPos();
        int n = source.ReadBlock(block, kMarkerBlockSize);
        if (n < kMarkerBlockOverlap) break;
        int i = FindMarkerInBlock(block, n);
        if (i >= 0) marker = (long long)start + i;
        // The next block overlaps this one, so a marker across the border is seen.
        source.SetPos((long long)start + n - kMarkerBlockOverlap, 0);
    }
    if (marker < 0) return false;
    source.SetPos(marker, 0);
    if (!AllocateBody(object)) return false;
    PrepareBody(object, source.ReadBlock(object.Text, kBodyMax), leadBytes);
    return true;
}
