// The check of a language file against the program's texts.
#pragma once
#include <string>
#include <vector>

#include "tools/lngtool/lngfile.h"

namespace lng {

// A fault with a name is accepted by the comment line "; accept: <name>"
// among the comment lines right above its entry, or, for the whole file, by
// the header line "Accept: <name>" (several names with commas between).
extern const char kAcceptNote[];

struct CheckOptions {
    int codePage = 0;           // 0: the one the header names
    bool moduleBeside = false;  // a kvxlng.dll lies beside the file
};

// Everything in a language file that the program would not show as the
// translator meant it, by line (those about the whole file last).
std::vector<Finding> CheckFile(const std::string& bytes, const std::vector<ProgramText>& texts,
                               const CheckOptions& options = CheckOptions());

}  // namespace lng
