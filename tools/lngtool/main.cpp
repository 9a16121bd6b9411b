// lngtool: makes, checks and compiles translations of the program, so that
// no translator computes a key by hand. The resource scripts always come
// first, the language file last.
//   lngtool template <rc files...> [-I dir] [-o uninstall.lng]
//   lngtool check <rc files...> <file.lng> [-I dir] [--codepage N] [--list-untranslated]
//   lngtool update <rc files...> <file.lng> [-I dir]
//   lngtool key <kind 0|1> <context or -> <text>
//   lngtool module <rc files...> <file.lng> -o <module.rc> [-I dir] [--codepage N]
//   lngtool export-po <rc files...> <file.lng> -o <file.po> [-I dir] [--codepage N]
//   lngtool import-po <rc files...> <file.po> -o <file.lng> [-I dir] [--codepage N]
// Exit status: 0 done (a file without findings; texts not translated yet
// and warnings do not count), 1 findings, 2 usage or file errors.
#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "tools/lngtool/check.h"
#include "tools/lngtool/lngfile.h"
#include "tools/lngtool/modulescript.h"
#include "tools/lngtool/template.h"
#include "tools/lngtool/pofile.h"
#include "tools/lngtool/rcscript.h"
#include "tools/lngtool/update.h"

namespace {

const size_t kLargestFile = 64u << 20;  // far beyond what the program reads

const char kUsage[] =
    "usage:\n"
    "  lngtool template <rc files...> [-I dir] [-o uninstall.lng]\n"
    "  lngtool check <rc files...> <file.lng> [-I dir] [--codepage N] [--list-untranslated]\n"
    "  lngtool update <rc files...> <file.lng> [-I dir]\n"
    "  lngtool key <kind 0|1> <context or -> <text>\n"
    "  lngtool module <rc files...> <file.lng> -o <module.rc> [-I dir] [--codepage N]\n"
    "  lngtool export-po <rc files...> <file.lng> -o <file.po> [-I dir] [--codepage N]\n"
    "  lngtool import-po <rc files...> <file.po> -o <file.lng> [-I dir] [--codepage N]\n"
    "for example:\n"
    "  lngtool template res/uninstall.rc -o translations/xx/uninstall.lng\n"
    "  lngtool check res/uninstall.rc translations/xx/uninstall.lng\n";

int Usage()
{
    fputs(kUsage, stderr);
    return 2;
}

// Files keep the order of the command line, since the commands take the last one as the
// translation. A codePage of 0 means none was given; ok false makes main print the usage.
struct Arguments {
    std::vector<std::string> files;
    std::vector<std::string> includeDirs;
    std::string output;
    int codePage = 0;
    bool listUntranslated = false;
    bool ok = true;
};

Arguments ParseArguments(int argc, char** argv, int first)
{
    Arguments a;
    for (int i = first; i < argc; ++i) {
        std::string s = argv[i];
        // Both options take the next argument as it stands, even one that begins with a dash. A
        // second -o replaces the first, while each -I adds a folder: an empty entry is pushed and
        // then assigned.
        if (s == "-o" || s == "-I") {
            if (i + 1 >= argc) {
                a.ok = false;
                break;
            }
            (s == "-o" ? a.output : (a.includeDirs.push_back(std::string()), a.includeDirs.back())) = argv[++i];
        } else if (s == "--codepage") {
            // A missing value and one that atoi cannot read both become 0, which the next line
            // refuses together with negative numbers.
            a.codePage = i + 1 < argc ? atoi(argv[++i]) : 0;
            if (a.codePage <= 0) a.ok = false;
        } else if (s == "--list-untranslated") {
            a.listUntranslated = true;
        } else if (s.compare(0, 2, "-I") == 0 && s.size() > 2) {
            // The joined form: "-Ires" adds the folder "res". It has to be tried before the branch
            // that refuses unknown options.
            a.includeDirs.push_back(s.substr(2));
        } else if (s.size() > 1 && s[0] == '-') {
            a.ok = false;
        } else {
            // A lone "-" also lands here as a file name, because the branch above asks for more
            // than one character.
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
        // Tested after each block, so a file that is too large is given up at most one buffer past
        // the limit instead of being read to its end.
        if (out->size() > kLargestFile) {
            fclose(f);
            fprintf(stderr, "lngtool: %s is larger than %zu bytes\n", path.c_str(), kLargestFile);
            return false;
        }
    }
    // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart,
    // and it must be asked before fclose.
    bool ok = !ferror(f);
    fclose(f);
    if (!ok) fprintf(stderr, "lngtool: cannot read %s\n", path.c_str());
    return ok;
}

// Writes beside the target first, so that a failed run leaves no half file.
bool WriteFile(const std::string& path, const std::string& bytes)
{
    // No -o at all, or "-o -", sends the bytes to standard output, with no temporary file.
    if (path.empty() || path == "-") return fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    std::string temporary = path + ".tmp";
    FILE* f = fopen(temporary.c_str(), "wb");
    if (!f) {
        // Saved at once, because the opendir below can change errno before strerror needs it.
        int why = errno;
        size_t slash = path.find_last_of('/');
        std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
        // ENOENT for a file about to be created usually means that its folder is missing. Opening
        // the folder confirms it, so the message can name the folder instead of the file.
        DIR* d = why == ENOENT ? opendir(folder.c_str()) : nullptr;
        if (d) closedir(d);
        if (why == ENOENT && !d)
            fprintf(stderr, "lngtool: cannot write %s: the folder %s does not exist (make it first)\n", path.c_str(),
                    folder.c_str());
        else
            fprintf(stderr, "lngtool: cannot write %s: %s\n", path.c_str(), strerror(why));
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a failed write. It can fail itself, when the
    // last buffered bytes do not reach the disk, and that counts as a failed write too.
    ok = fclose(f) == 0 && ok;
    // The temporary file lies in the target's own folder, so the rename stays on one file system
    // and replaces the old file in one step.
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
    // All scripts are read into the one Script, so dialogs and messages spread over several files
    // end up in one list. The first file that fails ends the reading.
    for (const std::string& f : files) {
        if (!rc::ReadScript(*script, f, dirs)) {
            for (const std::string& e : script->errors) fprintf(stderr, "%s\n", e.c_str());
            return false;
        }
    }
    std::vector<std::string> errors;
    *texts = lng::ProgramTexts(*script, &errors);
    for (const std::string& e : errors) fprintf(stderr, "%s\n", e.c_str());
    // ProgramTexts adds the direction entry even for empty scripts, so one text still means that
    // nothing was found.
    if (script->dialogs.empty() && texts->size() <= 1) {
        fputs("lngtool: the resource scripts hold no dialog and no string table\n", stderr);
        return false;
    }
    // Two texts with one key fail the whole run, after every clash has been printed: no command
    // goes on with an entry that would serve two texts.
    return errors.empty();
}

bool EndsWith(const std::string& s, const char* end)
{
    size_t n = strlen(end);
    // The size test comes first, since a name shorter than the ending would put the pointer before
    // the start of the string. Case is ignored, so "APP.RC" ends with ".rc".
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, end) == 0;
}

// A file that holds the marker is a language file; one named *.rc is a script.
bool IsLanguageFile(const std::string& path)
{
    std::string bytes;
    FILE* f = fopen(path.c_str(), "rb");
    // A file that cannot be opened is simply no language file here, and nothing is printed about
    // it.
    if (!f) return false;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() < kLargestFile) bytes.append(buffer, n);
    fclose(f);
    return lng::HasMarker(bytes);
}

std::string Join(const std::vector<std::string>& files)
{
    std::string out;
    for (const std::string& f : files) out += (out.empty() ? "" : " ") + f;
    return out;
}

// The language file is the last of the files: says so when it is not. A
// language file holds its marker; one without it is told by the script's
// name *.rc standing last.
bool CheckOrder(const char* command, const std::vector<std::string>& files, bool wantsLanguageFile)
{
    // With wantsLanguageFile the list must not be empty, or the subtraction wraps around; the
    // callers that pass true have already asked for two files. The last file is left out because a
    // marker is expected there.
    size_t scripts = wantsLanguageFile ? files.size() - 1 : files.size();
    std::string language;
    for (size_t i = 0; i < scripts && language.empty(); ++i)
        if (IsLanguageFile(files[i])) language = files[i];
    // Catches a language file that lacks its marker, as in "check my.lng app.rc": the last name
    // ends in .rc, the first does not, and the last file holds no marker, so the first must be the
    // translation. A last file that does hold the marker is accepted whatever its name.
    if (language.empty() && wantsLanguageFile && files.size() >= 2 && EndsWith(files.back(), ".rc") &&
        !EndsWith(files.front(), ".rc") && !IsLanguageFile(files.back()))
        language = files.front();
    if (language.empty()) return true;
    fprintf(stderr, "lngtool: %s is the language file, not a resource script: ", language.c_str());
    if (!wantsLanguageFile) {
        fprintf(stderr, "%s reads only the program's resource scripts\n", command);
        return false;
    }
    // Builds the command as it should be typed: "check my.lng app.rc" is answered with "lngtool
    // check app.rc my.lng". Options are not repeated in it.
    std::vector<std::string> order;
    for (const std::string& f : files)
        if (f != language) order.push_back(f);
    fprintf(stderr, "the resource scripts come first, the language file last:\n  lngtool %s %s %s\n", command,
            Join(order).c_str(), language.c_str());
    return false;
}

// The program takes dialogs from a module beside it, so a file's scaling
// entries would scale them a second time.
bool ModuleBeside(const std::string& lngPath)
{
    size_t slash = lngPath.find_last_of('/');
    // Keeps the slash, so that a file directly under the root gives "/" and not an empty name.
    std::string folder = slash == std::string::npos ? std::string(".") : lngPath.substr(0, slash + 1);
    DIR* d = opendir(folder.c_str());
    // A folder that cannot be read counts as one without a module.
    if (!d) return false;
    bool found = false;
    // The folder is listed rather than the name opened, so that any spelling of its case matches
    // on a file system that tells cases apart.
    while (struct dirent* e = readdir(d))
        if (strcasecmp(e->d_name, "kvxlng.dll") == 0) found = true;
    closedir(d);
    return found;
}

void PrintOne(FILE* to, const std::string& file, const lng::Finding& f)
{
    // Only warnings carry a word of their own; faults and untranslated texts print the bare
    // message.
    const char* warning = f.sort == lng::Finding::kWarning ? "warning: " : "";
    if (f.line > 0)
        fprintf(to, "%s:%d: %s%s\n", file.c_str(), f.line, warning, f.message.c_str());
    else
        fprintf(to, "%s: %s%s\n", file.c_str(), warning, f.message.c_str());
}

// Faults and warnings first, in line order; the texts not yet translated
// after them, listed or summed up.
void PrintFindings(FILE* to, const std::string& file, const std::vector<lng::Finding>& findings, bool listUntranslated)
{
    size_t untranslated = 0, review = 0;
    // Nothing is sorted here: the findings come out in the order they were given, and the
    // untranslated ones are only counted on this first pass.
    for (const lng::Finding& f : findings) {
        if (f.sort == lng::Finding::kAccepted) continue;  // the file says it is meant
        if (f.sort != lng::Finding::kUntranslated) PrintOne(to, file, f);
        else ++untranslated, review += f.review;
    }
    if (untranslated == 0) return;
    if (listUntranslated) {
        for (const lng::Finding& f : findings)
            if (f.sort == lng::Finding::kUntranslated) PrintOne(to, file, f);
        return;
    }
    // Three untranslated texts, one of them with changed English, read "3 texts not translated
    // yet, which the program shows in English, 1 of them marked for review".
    std::string marked = review ? ", " + std::to_string(review) + " of them marked for review" : std::string();
    fprintf(to, "%s: %zu text%s not translated yet, which the program shows in English%s: --list-untranslated lists "
                "them\n", file.c_str(), untranslated, untranslated == 1 ? "" : "s", marked.c_str());
}

// Only faults decide the exit status of check and module; the other counts are for the summary.
struct Tally {
    size_t faults = 0, untranslated = 0, warnings = 0, accepted = 0;
};

Tally Count(const std::vector<lng::Finding>& findings)
{
    Tally t;
    for (const lng::Finding& f : findings) {
        // The last branch takes whatever is not named before it, today only kWarning; a new Sort
        // would be counted as a warning until it gets its own branch.
        if (f.sort == lng::Finding::kFault) ++t.faults;
        else if (f.sort == lng::Finding::kUntranslated) ++t.untranslated;
        else if (f.sort == lng::Finding::kAccepted) ++t.accepted;
        else ++t.warnings;
    }
    return t;
}

std::string Plural(size_t n, const char* word)
{
    // Only adds an "s", so it fits words such as "finding" and "text"; 0 takes the plural, "0
    // findings".
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// The language file (the last of the files) and the resource scripts before
// it; false, the reason printed, when one of them cannot be read.
bool ReadTranslation(const Arguments& a, std::string* bytes, rc::Script* script,
                     std::vector<lng::ProgramText>* texts)
{
    // The language file is read first, so a mistyped name is reported before any script is parsed.
    // The list must not be empty; the callers ask for at least two files.
    if (!ReadFile(a.files.back(), bytes)) return false;
    return ReadScripts(std::vector<std::string>(a.files.begin(), a.files.end() - 1), a.includeDirs, script, texts);
}

// The code page given on the command line, else the one the file's header
// declares; 0, said on stderr, when neither is there.
int CodePageOf(const Arguments& a, const std::string& bytes, const std::string& lngPath)
{
    // The command line wins over the header, so a file that declares the wrong code page can still
    // be read with --codepage.
    int codePage = a.codePage ? a.codePage : lng::DeclaredCodePage(bytes);
    if (codePage == 0)
        fprintf(stderr, "lngtool: %s does not say its code page: write a \"Code page: 1252\" line (or the "
                        "language's) in its header, or give --codepage\n", lngPath.c_str());
    return codePage;
}

int RunTemplate(const Arguments& a)
{
    // One script is enough here, and no language file may be among them: the template is made from
    // the scripts alone.
    if (a.files.empty()) return Usage();
    if (!CheckOrder("template", a.files, false)) return 2;
    rc::Script script;
    std::vector<lng::ProgramText> texts;
    if (!ReadScripts(a.files, a.includeDirs, &script, &texts)) return 2;
    return WriteFile(a.output, lng::MakeTemplate(texts)) ? 0 : 2;
}

int RunCheck(const Arguments& a)
{
    // check writes no file, so an -o is refused rather than ignored.
    if (a.files.size() < 2 || !a.output.empty()) return Usage();
    if (!CheckOrder("check", a.files, true)) return 2;
    const std::string lngPath = a.files.back();
    std::string bytes;
    rc::Script script;
    std::vector<lng::ProgramText> texts;
    if (!ReadTranslation(a, &bytes, &script, &texts)) return 2;
    lng::CheckOptions options;
    // May be 0, when no --codepage was given. Unlike module and export-po, check does not stop for
    // that but leaves it to CheckFile.
    options.codePage = a.codePage;
    options.moduleBeside = ModuleBeside(lngPath);
    std::vector<lng::Finding> findings = lng::CheckFile(bytes, texts, options);
    PrintFindings(stdout, lngPath, findings, a.listUntranslated);
    Tally t = Count(findings);
    std::string warnings = t.warnings ? ", " + Plural(t.warnings, "warning") : std::string();
    if (t.accepted) warnings += ", " + std::to_string(t.accepted) + " accepted in the file";
    // Untranslated texts, warnings and accepted faults still give status 0, and the summary says
    // "no findings" with their counts after it, for example "no findings, 3 untranslated, 1
    // warning".
    if (t.faults == 0) {
        std::string untranslated = t.untranslated ? ", " + std::to_string(t.untranslated) + " untranslated" : std::string();
        // The number of entries is that of the program's texts, not of the entries in the language
        // file.
        printf("%s: no findings%s%s, %zu entries checked\n", lngPath.c_str(), untranslated.c_str(), warnings.c_str(),
               texts.size());
        return 0;
    }
    printf("%s: %s, %zu untranslated%s\n", lngPath.c_str(), Plural(t.faults, "finding").c_str(), t.untranslated,
           warnings.c_str());
    return 1;
}

int RunModule(const Arguments& a)
{
    // The output must be named, though "-" is accepted and writes the script to standard output.
    if (a.files.size() < 2 || a.output.empty()) return Usage();
    if (!CheckOrder("module", a.files, true)) return 2;
    std::string lngPath = a.files.back();
    std::string bytes;
    rc::Script script;
    std::vector<lng::ProgramText> texts;
    if (!ReadTranslation(a, &bytes, &script, &texts)) return 2;
    int codePage = CodePageOf(a, bytes, lngPath);
    if (codePage == 0) return 2;
    // A module is only made from a translation the program would show as meant.
    lng::CheckOptions options;
    options.codePage = codePage;
    std::vector<lng::Finding> findings = lng::CheckFile(bytes, texts, options);
    Tally t = Count(findings);
    if (t.faults > 0) {
        // With a fault no script is written, so standard output is free for the findings; the
        // reason for stopping goes to stderr.
        PrintFindings(stdout, lngPath, findings, false);
        fprintf(stderr, "lngtool: no module script made: %s has %s\n", lngPath.c_str(),
                Plural(t.faults, "finding").c_str());
        return 1;
    }
    // From here on standard output may carry the script itself, so warnings go to stderr.
    // Untranslated texts are left out of this list and summed up in a line of their own, since
    // they do not stop the module.
    std::vector<lng::Finding> warnings;
    for (const lng::Finding& f : findings)
        if (f.sort == lng::Finding::kWarning) warnings.push_back(f);
    PrintFindings(stderr, lngPath, warnings, false);
    if (t.untranslated)
        fprintf(stderr, "%s: warning: %s not translated yet, kept in English in the module\n", lngPath.c_str(),
                Plural(t.untranslated, "text").c_str());
    std::string out, error;
    // Stays 0 unless WriteModuleScript sets it, and then the message names the file without a
    // line.
    int line = 0;
    if (!lng::WriteModuleScript(script, bytes, codePage, &out, &error, &line)) {
        if (line > 0)
            fprintf(stderr, "%s:%d: %s\n", lngPath.c_str(), line, error.c_str());
        else
            fprintf(stderr, "lngtool: %s: %s\n", lngPath.c_str(), error.c_str());
        // Status 2 and not 1: the translation had passed the check, and it is the making of the
        // script that failed.
        return 2;
    }
    return WriteFile(a.output, out) ? 0 : 2;
}

// Rewrites the file in place, the old one kept beside it as <file>.bak.
int RunUpdate(const Arguments& a)
{
    // The file is rewritten where it lies, so -o has no meaning here; --codepage and
    // --list-untranslated are refused too, not silently dropped.
    if (a.files.size() < 2 || !a.output.empty() || a.codePage || a.listUntranslated) return Usage();
    if (!CheckOrder("update", a.files, true)) return 2;
    const std::string lngPath = a.files.back();
    std::string bytes, out, error;
    rc::Script script;
    std::vector<lng::ProgramText> texts;
    if (!ReadTranslation(a, &bytes, &script, &texts)) return 2;
    lng::UpdateTally tally;
    std::vector<lng::Finding> refused;
    if (!lng::UpdateFile(bytes, texts, &out, &tally, &error, &refused)) {
        // As msgfmt refuses a broken file: nothing written, every line named.
        for (const lng::Finding& f : refused) PrintOne(stderr, lngPath, f);
        fprintf(stderr, "lngtool: %s: %s\n", lngPath.c_str(), error.c_str());
        // Refused lines are findings in the translator's file and give 1; an error without any
        // such line gives 2.
        return refused.empty() ? 2 : 1;
    }
    // Without a change neither the file nor its .bak is touched, so a second run in a row keeps
    // the backup made by the first.
    if (out == bytes) {
        printf("%s: up to date, %zu entries\n", lngPath.c_str(), tally.kept);
        return 0;
    }
    // The order matters: the backup is written from the bytes in memory first, and if that fails
    // the second call never runs and the translation stays as it was. Each run that changes
    // something replaces the earlier .bak.
    if (!WriteFile(lngPath + ".bak", bytes) || !WriteFile(lngPath, out)) return 2;
    std::string revived = tally.revived ? ", " + std::to_string(tally.revived) + " back from the end" : std::string();
    printf("%s: %zu kept, %zu marked for review, %zu new, %zu gone to the end%s; the old file is %s.bak\n",
           lngPath.c_str(), tally.kept, tally.review, tally.added, tally.gone, revived.c_str(), lngPath.c_str());
    return 0;
}

// The translation as a PO file for the translators' own tools.
int RunExportPo(const Arguments& a)
{
    // Standard output is refused because ExportPo is given a path to write to, and the result is
    // then renamed into place.
    if (a.files.size() < 2 || a.output.empty() || a.output == "-" || a.listUntranslated) return Usage();
    if (!CheckOrder("export-po", a.files, true)) return 2;
    const std::string lngPath = a.files.back();
    std::string bytes, error;
    rc::Script script;
    std::vector<lng::ProgramText> texts;
    if (!ReadTranslation(a, &bytes, &script, &texts)) return 2;
    int codePage = CodePageOf(a, bytes, lngPath);
    if (codePage == 0) return 2;
    std::vector<lng::Finding> refused;
    // As in WriteFile, the result gets its final name only once it is complete, so a failed export
    // leaves an earlier PO file untouched.
    std::string temporary = a.output + ".tmp";
    if (!lng::ExportPo(texts, lng::ScriptCodePage(script), bytes, codePage, temporary, &error, &refused)) {
        for (const lng::Finding& f : refused) PrintOne(stderr, lngPath, f);
        fprintf(stderr, "lngtool: %s: %s\n", lngPath.c_str(), error.c_str());
        // A failed export may have left part of the file behind; when there is none, remove merely
        // fails and nothing depends on it.
        remove(temporary.c_str());
        return refused.empty() ? 2 : 1;
    }
    if (rename(temporary.c_str(), a.output.c_str()) != 0) {
        remove(temporary.c_str());
        fprintf(stderr, "lngtool: cannot write %s\n", a.output.c_str());
        return 2;
    }
    return 0;
}

// A PO file back into a language file of its code page.
int RunImportPo(const Arguments& a)
{
    if (a.files.size() < 2 || a.output.empty() || a.listUntranslated) return Usage();
    const std::string poPath = a.files.back();
    rc::Script script;
    std::vector<lng::ProgramText> texts;
    // Only the scripts are read here. The PO file, last in the list, is handed to ImportPo by its
    // path, and CheckOrder is not asked.
    if (!ReadScripts(std::vector<std::string>(a.files.begin(), a.files.end() - 1), a.includeDirs, &script, &texts))
        return 2;
    std::string out, error;
    std::vector<lng::Finding> problems;
    // A codePage of 0 tells ImportPo that none was given on the command line.
    if (!lng::ImportPo(texts, lng::ScriptCodePage(script), poPath, a.codePage, &out, &error, &problems)) {
        for (const lng::Finding& f : problems) {
            // A problem without a line is printed as the bare message; the closing line below
            // names the PO file.
            if (f.line > 0) fprintf(stderr, "%s:%d: %s\n", poPath.c_str(), f.line, f.message.c_str());
            else fprintf(stderr, "%s\n", f.message.c_str());
        }
        fprintf(stderr, "lngtool: %s: %s\n", poPath.c_str(), error.c_str());
        return problems.empty() ? 2 : 1;
    }
    return WriteFile(a.output, out) ? 0 : 2;
}

int RunKey(int argc, char** argv)
{
    // The program, "key", the kind, the context and the text. A text with spaces must be quoted in
    // the shell, or the count is wrong.
    if (argc != 5) return Usage();
    std::string kind = argv[2];
    if (kind != "0" && kind != "1") return Usage();
    // A dash stands for no context, which KeyOf passes on as a null pointer: "key 0 - Cancel"
    // gives the key of a message.
    std::string context = strcmp(argv[3], "-") == 0 ? std::string() : std::string(argv[3]);
    // The text is taken as the shell hands it over; no file escapes are undone here, so a typed \n
    // stays a backslash and an n.
    printf("%s\n", lng::KeyOf(argv[4], context, kind == "1" ? 1 : 0).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        // Help that was asked for goes to standard output with status 0; Usage prints the same
        // text to stderr with status 2.
        fputs(kUsage, stdout);
        return 0;
    }
    // Must come before ParseArguments, which would take a text or context that begins with a dash
    // for an option.
    if (command == "key") return RunKey(argc, argv);
    Arguments a = ParseArguments(argc, argv, 2);
    // Bad options end here, before a command has read or written anything.
    if (!a.ok) return Usage();
    if (command == "template") return RunTemplate(a);
    if (command == "check") return RunCheck(a);
    if (command == "update") return RunUpdate(a);
    if (command == "module") return RunModule(a);
    if (command == "export-po") return RunExportPo(a);
    if (command == "import-po") return RunImportPo(a);
    return Usage();
}
