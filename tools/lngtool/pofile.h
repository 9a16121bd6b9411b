// The translation as a gettext PO file, for the tools translators work in
// (Poedit, Weblate, translation memories): written and read through
// gettext's own PO library, so that what msgfmt accepts is what is read.
// Each text of the program is a message: msgctxt its dialog ("message
// 5106" for a message), msgid the English, msgstr the translation in UTF-8
// (empty: not translated yet), fuzzy: marked for review; the translator's
// comments are "#" comments, the tool's notes (dialog, control, key, what
// %s holds) "#." ones. A dialog's size is the message "<dialog> size" /
// "100*100", the direction "direction" / "LTR". Texts the program no longer
// has are obsolete messages; the language file's header is the header
// entry's comment, its code page the field X-Lngtool-Code-Page.
#pragma once
#include <string>
#include <vector>

#include "tools/lngtool/lngfile.h"

namespace lng {

// Writes the language file lngBytes (of codePage) as the PO file poPath.
// False with the reason, or with the lines update cannot read as entries
// in *refused; nothing is written then.
bool ExportPo(const std::vector<ProgramText>& texts, int scriptCodePage, const std::string& lngBytes, int codePage,
              const std::string& poPath, std::string* error, std::vector<Finding>* refused);

// Reads the PO file poPath into a language file of codePage (0: the one its
// header's X-Lngtool-Code-Page names). False with the reason; the PO
// file's faults (as gettext reports them) and the translations holding a
// character the code page lacks are in *problems with their lines.
bool ImportPo(const std::vector<ProgramText>& texts, int scriptCodePage, const std::string& poPath, int codePage,
              std::string* lngBytes, std::string* error, std::vector<Finding>* problems);

// The code page a resource script names with #pragma code_page, else 1252.
int ScriptCodePage(const rc::Script& script);

}  // namespace lng
