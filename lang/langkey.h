// Keys of the language file: the CRC-32 of a kind prefix, an optional
// context and the English text, written as eight lowercase hex digits.
#pragma once
#include <stddef.h>
#include <stdint.h>

// The CRC-32 of ZIP and PNG. Crc32Update continues a running value that
// starts at 0xFFFFFFFF and is complemented at the end; Crc32 does both.
uint32_t Crc32Update(uint32_t running, const void* data, size_t size);
uint32_t Crc32(const void* data, size_t size);

// The prefix byte of a text kind: 's' for messages (0), '$' for dialog texts (1).
char KindPrefix(int kind);

// Key of a text; context NULL and "" are the same.
uint32_t ComputeTextKey(const char* text, const char* context, int kind);
// Writes the key as "%08x" into out (9 bytes with the terminator).
void FormatKey(uint32_t key, char out[9]);
