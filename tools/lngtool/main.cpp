// lngtool: makes, checks and compiles translations of the program, so that
// no translator computes a key by hand.
//   lngtool template <rc files...> [-I dir] [-o uninstall.lng]
//   lngtool check <file.lng> <rc files...> [-I dir]
//   lngtool key <kind 0|1> <context or -> <text>
//   lngtool module <rc files...> <file.lng> -o <module.rc> [-I dir] [--codepage N]
// Exit status: 0 done (a clean file), 1 findings, 2 usage or file errors.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "tools/lngtool/lngfile.h"
#include "tools/lngtool/rcscript.h"

namespace {

const size_t kLargestFile = 64u << 20;  // far beyond what the program reads

int Usage()
{
    fputs("usage:\n"
          "  lngtool template <rc files...> [-I dir] [-o uninstall.lng]\n"
          "  lngtool check <file.lng> <rc files...> [-I dir]\n"
          "  lngtool key <kind 0|1> <context or -> <text>\n"
          "  lngtool module <rc files...> <file.lng> -o <module.rc> [-I dir] [--codepage N]\n",
          stderr);
    return 2;
}

struct Arguments {
    std::vector<std::string> files;
    std::vector<std::string> includeDirs;
    std::string output;
    int codePage = 0;
    bool ok = true;
};

Arguments ParseArguments(int argc, char** argv, int first)
{
    Arguments a;
    for (int i = first; i < argc; ++i) {
        std::string s = argv[i];
        if (s == "-o" || s == "-I") {
            if (i + 1 >= argc) {
                a.ok = false;
                break;
            }
            (s == "-o" ? a.output : (a.includeDirs.push_back(std::string()), a.includeDirs.back())) = argv[++i];
        } else if (s == "--codepage") {
            a.codePage = i + 1 < argc ? atoi(argv[++i]) : 0;
            if (a.codePage <= 0) a.ok = false;
        } else if (s.compare(0, 2, "-I") == 0 && s.size() > 2) {
            a.includeDirs.push_back(s.substr(2));
        } else if (s.size() > 1 && s[0] == '-') {
            a.ok = false;
        } else {
            a.files.push_back(s);
        }
    }
    return a;
}

bool ReadFile(const std::string& path, std::string* out)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        fprintf(stderr, "lngtool: cannot open %s\n", path.c_str());
        return false;
    }
    out->clear();
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) {
        out->append(buffer, n);
        if (out->size() > kLargestFile) {
            fclose(f);
            fprintf(stderr, "lngtool: %s is larger than %zu bytes\n", path.c_str(), kLargestFile);
            return false;
        }
    }
    bool ok = !ferror(f);
    fclose(f);
    if (!ok) fprintf(stderr, "lngtool: cannot read %s\n", path.c_str());
    return ok;
}

// Writes beside the target first, so that a failed run leaves no half file.
bool WriteFile(const std::string& path, const std::string& bytes)
{
    if (path.empty() || path == "-") return fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    std::string temporary = path + ".tmp";
    FILE* f = fopen(temporary.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "lngtool: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = fclose(f) == 0 && ok;
    if (ok) ok = rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        remove(temporary.c_str());
        fprintf(stderr, "lngtool: cannot write %s\n", path.c_str());
    }
    return ok;
}

bool ReadScripts(const std::vector<std::string>& files, const std::vector<std::string>& dirs, rc::Script* script,
                 std::vector<lng::ProgramText>* texts)
{
    for (const std::string& f : files) {
        if (!rc::ReadScript(*script, f, dirs)) {
            for (const std::string& e : script->errors) fprintf(stderr, "%s\n", e.c_str());
            return false;
        }
    }
    std::vector<std::string> errors;
    *texts = lng::ProgramTexts(*script, &errors);
    for (const std::string& e : errors) fprintf(stderr, "%s\n", e.c_str());
    if (script->dialogs.empty() && texts->size() <= 1) {
        fputs("lngtool: the resource scripts hold no dialog and no string table\n", stderr);
        return false;
    }
    return errors.empty();
}

void PrintFindings(const std::string& file, const std::vector<lng::Finding>& findings)
{
    for (const lng::Finding& f : findings) {
        if (f.line > 0)
            printf("%s:%d: %s\n", file.c_str(), f.line, f.message.c_str());
        else
            printf("%s: %s\n", file.c_str(), f.message.c_str());
    }
}

int RunTemplate(const Arguments& a)
{
    if (a.files.empty()) return Usage();
    rc::Script script;
    std::vector<lng::ProgramText> texts;
    if (!ReadScripts(a.files, a.includeDirs, &script, &texts)) return 2;
    return WriteFile(a.output, lng::MakeTemplate(texts)) ? 0 : 2;
}

int RunCheck(const Arguments& a)
{
    if (a.files.size() < 2 || !a.output.empty()) return Usage();
    std::string bytes;
    if (!ReadFile(a.files[0], &bytes)) return 2;
    rc::Script script;
    std::vector<lng::ProgramText> texts;
    if (!ReadScripts(std::vector<std::string>(a.files.begin() + 1, a.files.end()), a.includeDirs, &script, &texts))
        return 2;
    std::vector<lng::Finding> findings = lng::CheckFile(bytes, texts);
    PrintFindings(a.files[0], findings);
    if (findings.empty()) {
        printf("%s: no findings, %zu entries checked\n", a.files[0].c_str(), texts.size());
        return 0;
    }
    printf("%s: %zu finding%s\n", a.files[0].c_str(), findings.size(), findings.size() == 1 ? "" : "s");
    return 1;
}

int RunModule(const Arguments& a)
{
    if (a.files.size() < 2 || a.output.empty()) return Usage();
    std::string lngPath = a.files.back();
    std::string bytes;
    if (!ReadFile(lngPath, &bytes)) return 2;
    rc::Script script;
    std::vector<lng::ProgramText> texts;
    if (!ReadScripts(std::vector<std::string>(a.files.begin(), a.files.end() - 1), a.includeDirs, &script, &texts))
        return 2;
    // A module is only made from a translation the program would show as meant.
    std::vector<lng::Finding> findings = lng::CheckFile(bytes, texts);
    if (!findings.empty()) {
        PrintFindings(lngPath, findings);
        fprintf(stderr, "lngtool: no module script made: %s has %zu findings\n", lngPath.c_str(), findings.size());
        return 1;
    }
    int codePage = a.codePage ? a.codePage : lng::DeclaredCodePage(bytes);
    if (codePage == 0) {
        fprintf(stderr, "lngtool: %s does not say its code page: write a \"Code page: 1252\" line (or the "
                        "language's) in its header, or give --codepage\n", lngPath.c_str());
        return 2;
    }
    std::string out, error;
    if (!lng::WriteModuleScript(script, bytes, codePage, &out, &error)) {
        fprintf(stderr, "lngtool: %s\n", error.c_str());
        return 2;
    }
    return WriteFile(a.output, out) ? 0 : 2;
}

int RunKey(int argc, char** argv)
{
    if (argc != 5) return Usage();
    std::string kind = argv[2];
    if (kind != "0" && kind != "1") return Usage();
    std::string context = strcmp(argv[3], "-") == 0 ? std::string() : std::string(argv[3]);
    printf("%s\n", lng::KeyOf(argv[4], context, kind == "1" ? 1 : 0).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "key") return RunKey(argc, argv);
    Arguments a = ParseArguments(argc, argv, 2);
    if (!a.ok) return Usage();
    if (command == "template") return RunTemplate(a);
    if (command == "check") return RunCheck(a);
    if (command == "module") return RunModule(a);
    return Usage();
}
