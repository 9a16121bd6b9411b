// Message strings and the language module kvxlng.dll.
#pragma once
#include <windows.h>

extern HMODULE ResourceModule;   // dialogs, icon and strings come from here
extern HMODULE ProgramInstance;  // the program's own module

// Whether a language module is loaded; the program's exit frees it.
class LanguageModule {
public:
    constexpr LanguageModule() : Loaded(false) {}
    bool Loaded;
};
extern LanguageModule TheLanguageModule;

// path NULL: look beside the program; else in the folder of path.
void LoadLanguageModule(LanguageModule& object, HINSTANCE instance, const char* path);
// Unloads the module: from then on the program's own texts are used.
void FreeLanguageModule(LanguageModule& object);
// Unloads the module so that its file can be deleted, keeping its messages
// (IDS_DISPLAY_NAME to IDS_LAST_MESSAGE) for LoadMessage until
// FreeLanguageModule or LoadLanguageModule.
void ReleaseLanguageModuleFile(LanguageModule& object);

// A translated message in one of eight rotating 512-byte buffers.
char* LoadMessage(int id);
// Message id as a format for one name: its translation when that holds
// exactly one %s and no other conversion, else the program's own text (read
// into own, ownSize bytes) when that does, else fallback.
const char* LoadSingleNameFormat(int id, char* own, size_t ownSize, const char* fallback);
// Message id formatted with name (through LoadSingleNameFormat, english
// the last resort) in a box of the given type with no owner, captioned
// with message captionId; the box's result.
int ShowNameMessage(int id, const char* english, const char* name, int captionId, UINT type);
// The same for a name the ANSI code page may not spell: on the NT family
// the message's text around its %s with wideName as the system has it;
// name (its ANSI form) where there is no wide name.
int ShowWideNameMessage(int id, const char* english, const char* name, const WCHAR* wideName, int captionId,
                        UINT type);
