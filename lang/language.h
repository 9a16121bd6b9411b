// The language file uninstall.lng: loading, key lookup, text direction.
#pragma once
#include <stddef.h>

#include "lang/array.h"
#include "lang/langbody.h"

enum { kKindMessage = 0, kKindDialog = 1 };

extern LanguageResources TheLanguage;

// Loads name (a path when it holds a backslash, else a file beside the
// program) into object and decides the text direction. Whatever object
// held before is dropped first.
void LoadLanguageFile(LanguageResources& object, const char* name);
// What a language's arrays do when memory runs out (ArrayOutOfMemory once a
// file was loaded): the process ends abnormally with 8.
void EndForLackOfMemory();
bool HasLanguageFile();
bool IsRightToLeft();
// Writes the translation of text, or text itself, into dst (dstSize bytes,
// always terminated, cut to fit). dst may be text. context may be NULL.
void TranslateText(char* dst, size_t dstSize, const char* text, const char* context, int kind);
