#include "lang/langkey.h"

#include <string.h>

// Built at the first key rather than stored in the image: 1 KiB less.
static uint32_t CrcTable[256];
static bool CrcTableBuilt;

static void BuildCrcTable()
{
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        CrcTable[n] = c;
    }
    CrcTableBuilt = true;
}

static inline uint32_t StepCrc(uint32_t c, unsigned char b)
{
    return CrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
}

uint32_t Crc32Update(uint32_t c, const void* data, size_t size)
{
    if (!CrcTableBuilt) BuildCrcTable();
    const unsigned char* p = (const unsigned char*)data;
    // Single bytes up to an aligned address, then eight bytes a step.
    while (size && ((uintptr_t)p & 7)) {
        c = StepCrc(c, *p++);
        --size;
    }
    while (size >= 8) {
        c = StepCrc(c, p[0]);
        c = StepCrc(c, p[1]);
        c = StepCrc(c, p[2]);
        c = StepCrc(c, p[3]);
        c = StepCrc(c, p[4]);
        c = StepCrc(c, p[5]);
        c = StepCrc(c, p[6]);
        c = StepCrc(c, p[7]);
        p += 8;
        size -= 8;
    }
    while (size) {
        c = StepCrc(c, *p++);
        --size;
    }
    return c;
}

uint32_t Crc32(const void* data, size_t size)
{
    return ~Crc32Update(0xFFFFFFFFu, data, size);
}

char KindPrefix(int kind)
{
    return kind == 0 ? 's' : '$';
}

uint32_t ComputeTextKey(const char* text, const char* context, int kind)
{
    char prefix = KindPrefix(kind);
    uint32_t c = Crc32Update(0xFFFFFFFFu, &prefix, 1);
    if (context) c = Crc32Update(c, context, strlen(context));
    c = Crc32Update(c, text, strlen(text));
    return ~c;
}

void FormatKey(uint32_t key, char out[9])
{
    static const char digits[] = "0123456789abcdef";
    for (int i = 7; i >= 0; --i) {
        out[i] = digits[key & 15];
        key >>= 4;
    }
    out[8] = 0;
}
