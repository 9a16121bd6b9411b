// Fuzzes the language file as a whole: the marker search, the body
// processing, the line index and every lookup, with buffers of exact size
// so that the sanitizers see any write or read past them.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "lang/dialogscale.h"
#include "lang/langbody.h"
#include "lang/langkey.h"
#include "lang/memsource.h"

static void Check(bool condition)
{
    if (!condition) abort();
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LanguageResources object;
    MemorySource source(data, size);
    if (!LoadBodyFrom(object, source)) {
        Check(object.Text == nullptr);
        return 0;
    }
    Check(object.Text != nullptr);
    Check(object.TextLength >= 0 && object.TextLength <= kBodyMax);
    Check(object.Text[object.TextLength] == 0);
    Check(strlen(object.Text) == (size_t)object.TextLength);

    const Array<int>& index = object.LineIndex;
    for (int i = 0; i < index.ItemCount; ++i) {
        int p = index.Items[i];
        Check(p >= 1 && p <= object.TextLength - 9);
        if (i > 0) Check(strncmp(object.Text + index.Items[i - 1], object.Text + p, 8) <= 0);
    }

    TranslateIntoSizes(object, "Done", "DONEDLG", 1);
    TranslateIntoSizes(object, "", "SETUPDLG", 1);
    TranslateIntoSizes(object, "LTR", "LTR", 1);
    TranslateIntoSizes(object, "Uninstall completed", nullptr, 0);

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
    }
    return 0;
}
