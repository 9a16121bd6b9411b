#include "app/lifetime.h"

#include "lang/language.h"
#include "lang/messages.h"
#include "util/helpers.h"

ProcessLifetime::ProcessLifetime(HINSTANCE instance, const char* modulePath, const char* languageFile)
{
    LoadLeadByteTable();
    LoadLanguageModule(TheLanguageModule, instance, modulePath);
    // After the module: an "RTL" dialog in it decides the text direction.
    LoadLanguageFile(TheLanguage, languageFile);
}

ProcessLifetime::~ProcessLifetime()
{
    TheLanguage.Reset();
    FreeLanguageModule(TheLanguageModule);
}
