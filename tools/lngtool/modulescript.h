// The resource script of a language module made from a language file.
#pragma once
#include <string>

#include "tools/lngtool/rcscript.h"

namespace lng {

// The resource script of a language module: the program's scripts with
// every text replaced by its translation from the file, each dialog and
// its controls scaled by the file's scaling entry, resources other than the
// dialogs, the string table and KVXICON left out, and an "RTL" dialog when
// the file asks for right-to-left layout. The module's code page and
// LANGUAGE come from the script that includes the result.
// The texts are written in UTF-8 (code page 65001 for windres, whose own
// conversion of stateful code pages such as 1255 garbles texts), converted
// from the file's code page, whose characters the file is read by. A
// translation that is no text of the code page fails with the file's line
// of its entry in *errorLine (0: about the file as a whole).
bool WriteModuleScript(const rc::Script& script, const std::string& lngBytes, int codePage, std::string* out,
                       std::string* error, int* errorLine = nullptr);

}  // namespace lng
