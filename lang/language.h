// The language file uninstall.lng: loading, key lookup, text direction.
#pragma once
#include <stddef.h>

enum { kKindMessage = 0, kKindDialog = 1 };

template <class T> class Array;  // lang/array.h

class LanguageResources;
extern LanguageResources TheLanguage;

void LoadLanguageFile(LanguageResources& object, const char* name);
bool HasLanguageFile();
bool IsRightToLeft();
// Writes the translation of text, or text itself, into dst (dstSize bytes,
// always terminated, cut to fit). dst may be text. context may be NULL.
void TranslateText(char* dst, size_t dstSize, const char* text, const char* context, int kind);
