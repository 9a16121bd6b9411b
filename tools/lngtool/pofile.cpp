/*
 * Converts between language files and gettext PO files. ExportPo parses a language file into
 * entries and has PoWriter make a message for each program text, then obsolete messages for
 * entries the program no longer uses. ImportPo reads a PO file through gettext, copies its
 * messages out and has LngWriter build the language file in the order of the program's texts. The
 * two directions meet in the pair of context and msgid, which both must form alike or translations
 * are lost on the way back. gettext's reports arrive through the globals Reports and FatalExit,
 * set just around the library calls, so two conversions cannot run at once.
 */
#include "tools/lngtool/pofile.h"

#include <setjmp.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <gettext-po.h>

#include <map>
#include <set>

#include "lang/langbody.h"
#include "lang/memsource.h"
#include "res/resource.h"
#include "tools/lngtool/codepage.h"
#include "tools/lngtool/template.h"
#include "tools/lngtool/update.h"
#include "util/text.h"

// gettext's message_free leaves a message's msgctxt (libgettextpo 0.21):
// not this tool's leak, so the sanitizers' leak check is told.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:po_message_set_msgctxt\nleak:libgettextpo.so\n";
}

extern "C" const char* __lsan_default_options()
{
    // Without this the leak checker prints the suppressions it matched when the program ends.
    return "print_suppressions=0";
}

namespace lng {

namespace {

// PoHeader writes this field, and ImportPo reads it back when its caller gives no code page.
const char kCodePageField[] = "X-Lngtool-Code-Page";
// The msgid of every scale message. A file value equal to it is exported as untranslated.
const char kScaleDefault[] = "100*100";

// What the one %s of a message holds, for the translator's note.
const struct {
    long id;
    const char* holds;
} kNameHolders[] = {
    {IDS_DELETE_MANUALLY, "the program's full path"},
    {IDS_CANNOT_OPEN_LIST, "the name of the list, Uninstall.lst"},
    {IDS_FOLDER_UNUSABLE, "the installation folder"},
    {IDS_SETUP_UNUSABLE, "the installation folder"},
    {IDS_SETUP_NO_DIALOG, "the system's reason, a sentence"},
};

// Notes puts this on the first line for ordinary texts, where GoneEntry later finds the place
// again.
std::string Where(const ProgramText& t)
{
    return t.kind == 0 ? t.place : t.context + " " + t.place;
}

// The msgctxt of a text. The " size" suffix keeps a dialog's scale message apart from the texts of
// the same dialog, which have the bare context. Run looks messages up by this same string, so a
// change here orphans the messages of existing PO files.
std::string ContextOf(const ProgramText& t)
{
    switch (t.sort) {
    case ProgramText::kScale: return t.context + " size";
    case ProgramText::kDirection: return "direction";
    default: return t.kind == 0 ? t.place : t.context;
    }
}

// Lines of text, each without its line break.
std::vector<std::string> SplitLines(const std::string& text)
{
    // CR LF, a lone CR and a lone LF each end one line, and a break at the very end adds no empty
    // line: "a\r\n\r\nb" gives "a", "" and "b".
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end;
        if (start < text.size() && text[start] == '\r') ++start;
        if (start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

// The file's escapes resolved, by the characters of the code page.
std::string Unescape(const std::string& escaped, const bool* leadBytes)
{
    std::vector<char> buffer(escaped.begin(), escaped.end());
    buffer.push_back(0);
    // ProcessBody rewrites the buffer in place, and its returned length marks the end of the
    // result.
    int n = ProcessBody(buffer.data(), (int)escaped.size(), leadBytes);
    return std::string(buffer.data(), (size_t)n);
}

// The value of an entry line (its ";" aside) as the program reads it.
std::string ValueOf(const FileEntry& e, const bool* leadBytes)
{
    // A small language file with just this entry goes through the program's own loader, so the
    // value comes out by the same rules. A commented entry loses its first character, the ";", to
    // be found like a live one. An empty result can mean an empty value or an entry that was not
    // found.
    std::string body = "***messages**\n" + (e.commented ? e.line.substr(1) : e.line) + "\n";
    LanguageResources res;
    MemorySource source(body.data(), body.size());
    if (!LoadBodyFrom(res, source, leadBytes)) return std::string();
    const char* line = FindEntryLine(res, e.key.c_str());
    if (!line) return std::string();
    std::vector<char> value(kBodyAlloc);
    (void)CopyEntryValue(res, line, value.data(), value.size());
    return value.data();
}

// The English of a review note: ; review: the English was "<English>"; check ...
std::string ReviewedEnglish(const std::string& note)
{
    // The opening quote is the first one and the closing quote is sought from the end, so quotes
    // within the English survive: "Say "hi""; check yields Say "hi". A note without both marks
    // yields an empty string.
    size_t b = note.find('"', strlen(kReviewNote) - 1), e = note.rfind("\"; check");
    return b == std::string::npos || e == std::string::npos || e <= b ? std::string() : note.substr(b + 1, e - b - 1);
}

// Bytes that do not convert from the code page come back unchanged.
std::string Utf8Of(const std::string& bytes, int codePage)
{
    std::string utf8;
    return ToUtf8(bytes, codePage, &utf8) ? utf8 : bytes;
}

// gettext takes no carriage return in a message: a line break of the
// program's texts (CR LF, as its edit boxes need) is a plain \n in the PO
// file, and back.
std::string PoLineBreaks(const std::string& text)
{
    // The CR of a CR LF pair is dropped and a lone CR becomes \n, so "a\r\nb\rc" turns into
    // "a\nb\nc".
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i] == '\r' ? '\n' : text[i];
    }
    return out;
}

// The PO text cannot tell which break the program wants, so the English decides: "a\nb" becomes
// "a\r\nb" if the English has a CR LF anywhere, and otherwise stays as it is.
std::string ProgramLineBreaks(const std::string& text, const std::string& english)
{
    if (english.find("\r\n") == std::string::npos) return text;
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// The translator's comment lines, their ";" taken off.
std::string TranslatorComments(const std::vector<std::string>& others, int codePage)
{
    // One "; " or ";" is taken off, and LngWriter's Comments puts "; " back on import.
    std::string out;
    for (const std::string& o : others) {
        std::string line = o.compare(0, 2, "; ") == 0 ? o.substr(2) : o.compare(0, 1, ";") == 0 ? o.substr(1) : o;
        out += Utf8Of(line, codePage) + "\n";
    }
    return out;
}

// The extracted comments the translator sees. For ordinary texts the order matters: GoneEntry
// takes the first line for the text's place if the message outlives its text.
std::string Notes(const ProgramText& t)
{
    std::string notes;
    switch (t.sort) {
    case ProgramText::kScale:
        return t.context + ": its size in percent of the English dialog, width*height, such as 112*106; empty keeps "
                           "100*100\nkey " + t.key + "\n";
    case ProgramText::kDirection:
        return "RTL mirrors every dialog, for a language written right to left; empty keeps LTR\nkey " + t.key + "\n";
    default: break;
    }
    notes = Where(t) + "\nkey " + t.key + "\n";
    if (t.kind == 0 && HasSingleStringConversion(t.english.c_str())) {
        // A message whose id is not in kNameHolders keeps this general wording.
        const char* holds = "a name the program fills in";
        for (const auto& h : kNameHolders)
            if (h.id == t.id) holds = h.holds;
        notes += "%s: " + std::string(holds) + "; keep exactly one %s, write %% for a percent sign\n";
    }
    if (t.kind == 1 && t.english.find('&') != std::string::npos)
        notes += "& marks the keyboard shortcut: keep one, before a letter no other text of " + t.context +
                 " marks; && is an ampersand\n";
    return notes;
}

// Gives "de.po:12: text", or "de.po: text" when the line is (size_t)-1, which is gettext's sign
// for no line.
std::string ErrorText(const char* filename, size_t line, const char* text)
{
    std::string out;
    if (filename) out += std::string(filename) + ":" + (line != (size_t)-1 ? std::to_string(line) + ":" : "") + " ";
    return out + (text ? text : "");
}

// gettext's reports, collected; a fatal one must not return to the library.
std::vector<std::string>* Reports;
// Points to a buffer in ImportPo's frame while po_file_read runs and is null otherwise, because a
// jump into a frame that has returned is undefined.
jmp_buf* FatalExit;

void CollectError(int severity, po_message_t, const char* filename, size_t line, size_t, int, const char* text)
{
    // The report is stored before the jump, so that ImportPo finds it after landing.
    if (Reports) Reports->push_back(ErrorText(filename, line, text));
    if (severity == PO_SEVERITY_FATAL_ERROR && FatalExit) longjmp(*FatalExit, 1);
}

// gettext calls this for a problem that concerns two places, such as a message defined twice. Both
// halves go into one report.
void CollectError2(int severity, po_message_t, const char* filename1, size_t line1, size_t, int, const char* text1,
                   po_message_t, const char* filename2, size_t line2, size_t, int, const char* text2)
{
    if (Reports) Reports->push_back(ErrorText(filename1, line1, text1) + " " + ErrorText(filename2, line2, text2));
    if (severity == PO_SEVERITY_FATAL_ERROR && FatalExit) longjmp(*FatalExit, 1);
}

const struct po_xerror_handler kHandler = {CollectError, CollectError2};

// The time is taken in UTC, which is why the offset can be the fixed text +0000.
std::string Now()
{
    char out[32];
    time_t now = time(nullptr);
    struct tm utc;
    gmtime_r(&now, &utc);
    strftime(out, sizeof out, "%Y-%m-%d %H:%M+0000", &utc);
    return out;
}

// The name, colon included, is matched at the start of a line without regard to case, and the
// first such line wins: with "language:", the line "Language:   German" gives "German". A missing
// line and an empty value both give an empty string.
std::string HeaderValueOf(const std::string& header, const char* name)
{
    for (const std::string& line : SplitLines(header)) {
        size_t n = strlen(name);
        if (line.size() >= n && strncasecmp(line.c_str(), name, n) == 0) {
            size_t b = line.find_first_not_of(" \t", n);
            return b == std::string::npos ? std::string() : line.substr(b);
        }
    }
    return std::string();
}

// The language name is looked up for its code and English name; one that FindLanguage does not
// know goes into both fields as written. The charset is UTF-8 because the messages are converted
// to it, while the language file's own code page travels in the extra field.
std::string PoHeader(const std::string& lngHeader, int codePage)
{
    std::string language = Utf8Of(HeaderValueOf(lngHeader, "language:"), codePage);
    std::string translator = Utf8Of(HeaderValueOf(lngHeader, "translator:"), codePage);
    const Language* known = FindLanguage(language);
    std::string code = known ? known->code : language;
    return "Project-Id-Version: Quonzel uninstall\n"
           "PO-Revision-Date: " + Now() + "\n"
           "Last-Translator: " + translator + "\n"
           "Language-Team: " + (known ? EnglishName(*known) : language) + "\n"
           "Language: " + code + "\n"
           "MIME-Version: 1.0\n"
           "Content-Type: text/plain; charset=UTF-8\n"
           "Content-Transfer-Encoding: 8bit\n" +
           kCodePageField + ": " + std::to_string(codePage) + "\n";
}

// The entry the program reads for a key: a live one before a commented one.
const FileEntry* EntryOf(const EntryFile& file, const std::string& key)
{
    const FileEntry* found = nullptr;
    // The first commented entry holds until a live one replaces it, and the first live one then
    // stays. Entries marked gone do not count, so the result can be null.
    for (const FileEntry& e : file.entries)
        if (!e.gone && e.key == key && (!found || (found->commented && !e.commented))) found = &e;
    return found;
}

// Builds one PO file in memory and writes it out. It owns the gettext file and iterator, and
// refers to the caller's texts, which must outlive it.
class PoWriter {
public:
    PoWriter(const std::vector<ProgramText>& texts, int scriptCodePage, int codePage)
        : texts_(texts), scriptCodePage_(scriptCodePage), codePage_(codePage), lead_(LeadBytesOf(codePage))
    {
        file_ = po_file_create();
        iterator_ = po_message_iterator(file_, nullptr);
    }
    ~PoWriter()
    {
        // The iterator works on the file, so it goes first.
        po_message_iterator_free(iterator_);
        po_file_free(file_);
    }

    bool Write(const EntryFile& lng, const std::string& path, std::string* error)
    {
        po_message_t header = po_message_create();
        // gettext takes the message with an empty msgid and no context for the header, so this one
        // gets no msgctxt and is inserted before the others.
        po_message_set_msgid(header, "");
        std::string lngHeader = lng.header.substr(0, lng.header.rfind("***messages**"));
        po_message_set_msgstr(header, PoHeader(lngHeader, codePage_).c_str());
        std::string comments;
        for (const std::string& line : SplitLines(lngHeader)) comments += Utf8Of(line, codePage_) + "\n";
        // The language file's own header rides along as the header message's comment, from which
        // ImportPo restores it.
        po_message_set_comments(header, comments.c_str());
        po_message_insert(iterator_, header);
        std::set<std::string> keys;
        for (const ProgramText& t : texts_) {
            keys.insert(t.key);
            // A text without an entry still gets a message, with an empty msgstr, so the
            // translator sees what is left to do.
            AddText(t, EntryOf(lng, t.key));
        }
        // The key set has to be complete before this loop, which takes the entries no program text
        // claimed. An entry without a place is left out, as AddGone derives the context from it.
        for (const FileEntry& e : lng.entries)
            if ((e.gone || !keys.count(e.key)) && !e.where.empty()) AddGone(e);
        std::vector<std::string> reports;
        Reports = &reports;
        po_file_t written = po_file_write(file_, path.c_str(), &kHandler);
        Reports = nullptr;
        // Any report counts as failure, even when gettext returned a file.
        if (!written || !reports.empty()) {
            *error = reports.empty() ? "cannot write " + path : reports.front();
            return false;
        }
        return true;
    }

private:
    void AddText(const ProgramText& t, const FileEntry* e)
    {
        po_message_t m = po_message_create();
        po_message_set_msgctxt(m, ContextOf(t).c_str());
        // Run builds the msgid with the same three cases; the two must stay in step.
        std::string english = t.sort == ProgramText::kScale       ? kScaleDefault
                              : t.sort == ProgramText::kDirection ? "LTR"
                                                                  : PoLineBreaks(Utf8Of(t.english, scriptCodePage_));
        po_message_set_msgid(m, english.c_str());
        po_message_set_extracted_comments(m, Notes(t).c_str());
        if (t.kind == 0 && HasSingleStringConversion(t.english.c_str())) po_message_set_format(m, "c-format", 1);
        std::string value;
        if (e) {
            po_message_set_comments(m, TranslatorComments(e->others, codePage_).c_str());
            value = PoLineBreaks(Utf8Of(ValueOf(*e, lead_), codePage_));
            // A commented entry that still holds the English and has no review note was never
            // translated. For the English "Cancel", an entry ;key="Cancel" gives an empty msgstr,
            // not a fuzzy "Cancel".
            bool untranslated = e->commented && e->note.empty() && Unescape(e->value, lead_) == t.english;
            // The defaults mean the same as no entry, so they too are exported as untranslated.
            if (untranslated || (t.sort == ProgramText::kScale && value == kScaleDefault) ||
                (t.sort == ProgramText::kDirection && value == "LTR"))
                value.clear();
            if (e->commented && !value.empty()) {
                // Marked for review, or commented out by the translator: fuzzy either way.
                po_message_set_fuzzy(m, 1);
                // The English the translation was made from becomes the previous msgid, which PO
                // editors can show against the present one. A note that does not parse leaves it
                // unset.
                std::string was = ReviewedEnglish(e->note);
                if (!was.empty())
                    po_message_set_prev_msgid(m, PoLineBreaks(Utf8Of(Unescape(was, nullptr), scriptCodePage_)).c_str());
            }
        }
        po_message_set_msgstr(m, value.c_str());
        po_message_insert(iterator_, m);
    }

    // A text the program no longer has: an obsolete message.
    void AddGone(const FileEntry& e)
    {
        std::string value = PoLineBreaks(Utf8Of(ValueOf(e, lead_), codePage_));
        size_t blank = e.where.find(' ');
        // A message's place is its whole context, while for other texts the context is the first
        // word of the place: "ABOUT button 5" gives "ABOUT".
        std::string context = e.where.compare(0, 8, "message ") == 0 ? e.where : e.where.substr(0, blank);
        std::string english = PoLineBreaks(Utf8Of(Unescape(e.english, nullptr), scriptCodePage_));
        // A PO file may hold a pair of context and msgid just once. The empty value is tested
        // first, so that an entry without a translation does not claim the pair ahead of a later
        // one that has it.
        if (value.empty() || !seen_.insert(context + '\x04' + english).second) return;
        po_message_t m = po_message_create();
        po_message_set_msgctxt(m, context.c_str());
        po_message_set_msgid(m, english.c_str());
        po_message_set_msgstr(m, value.c_str());
        po_message_set_comments(m, TranslatorComments(e.others, codePage_).c_str());
        po_message_set_extracted_comments(m, (e.where + "\nkey " + e.key + "\n").c_str());
        if (!e.note.empty()) po_message_set_fuzzy(m, 1);
        po_message_set_obsolete(m, 1);
        po_message_insert(iterator_, m);
    }

    const std::vector<ProgramText>& texts_;
    int scriptCodePage_, codePage_;
    const bool* lead_;
    po_file_t file_;
    po_message_iterator_t iterator_;
    // The pairs AddGone has written, joined by \x04, the separator gettext itself uses between
    // context and msgid.
    std::set<std::string> seen_;
};

// The line of each message's msgid in the PO file, in the file's order
// (the header first), as gettext's iterator gives the messages.
std::vector<int> MessageLines(const std::string& path)
{
    std::vector<int> lines;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return lines;
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
    int number = 0;
    for (const std::string& line : SplitLines(text)) {
        ++number;
        // The blank after msgid keeps msgid_plural out, and a previous msgid starts with "#|", so
        // each message counts once, obsolete ones through "#~".
        if (line.compare(0, 6, "msgid ") == 0 || line.compare(0, 9, "#~ msgid ") == 0) lines.push_back(number);
    }
    return lines;
}

// A copy of what the import needs from one gettext message, so that the PO file can be freed
// before the language file is built.
struct PoMessage {
    std::string context, english, translation, comments, previous, notes;
    bool fuzzy = false, obsolete = false;
    // Line of the msgid in the PO file, counted from 1; 0 when it is not known.
    int line = 0;
    // Set by WriteText. What is still unset after the program's texts are done goes to the block
    // of gone texts.
    bool used = false;
};

struct PoFields {
    std::string translator, language;  // Last-Translator, Language
};

// Builds the text of a language file in out_. A character the code page lacks does not stop it:
// the finding goes to problems_ and the work goes on, so one run gathers them all. The text is
// complete only if problems_ is still empty afterwards.
class LngWriter {
public:
    LngWriter(const std::vector<ProgramText>& texts, int scriptCodePage, int codePage, const std::string& poPath,
              std::vector<Finding>* problems)
        : texts_(texts), scriptCodePage_(scriptCodePage), codePage_(codePage), lead_(LeadBytesOf(codePage)),
          poPath_(poPath), problems_(problems)
    {
    }

    // The map points into messages, so the vector must not grow or shrink meanwhile. It is not
    // const because WriteText marks the messages it uses.
    std::string Run(const std::string& header, const PoFields& fields, std::vector<PoMessage>& messages)
    {
        std::map<std::string, PoMessage*> byId;
        // Obsolete messages are kept out of the lookup, so they never fill a present text. Of two
        // messages with the same pair, emplace keeps the first.
        for (PoMessage& m : messages)
            if (!m.obsolete) byId.emplace(m.context + '\x04' + m.english, &m);
        out_ = LngHeader(header, fields);
        std::string section;
        for (const ProgramText& t : texts_) {
            std::string title = SectionLine(t);
            // A section's title is written once, when the texts move on to it, so texts of one
            // section need to stand together in texts_.
            if (title != section) {
                out_ += "\r\n" + title + "\r\n";
                section = title;
            }
            std::string english = t.sort == ProgramText::kScale       ? kScaleDefault
                                  : t.sort == ProgramText::kDirection ? "LTR"
                                                                      : PoLineBreaks(Utf8Of(t.english, scriptCodePage_));
            auto m = byId.find(ContextOf(t) + '\x04' + english);
            WriteText(t, m == byId.end() ? nullptr : m->second);
        }
        std::string gone;
        // Relies on the used marks from the loop above. A leftover message without a translation
        // has nothing worth keeping and is dropped.
        for (PoMessage& m : messages)
            if (!m.used && !m.translation.empty()) gone += GoneEntry(m);
        if (!gone.empty()) out_ += "\r\n" + std::string(kGoneTitle) + "\r\n" + gone;
        return out_;
    }

private:
    // The header's comment holds the language file's own header; a PO file
    // made elsewhere gets the skeleton's. Its Translator: line (and in the
    // skeleton's its Language: and Code page: lines) takes what the PO
    // header says, which the PO editor keeps up to date.
    std::string LngHeader(const std::string& comments, const PoFields& fields)
    {
        std::string header = comments;
        bool skeleton = header.empty();
        if (skeleton) {
            std::string made = MakeTemplate(std::vector<ProgramText>());
            // A template made of no texts is the bare skeleton, of which the part before the
            // marker is kept.
            header = Utf8Of(made.substr(0, made.find("***messages**")), 1252);
        }
        std::string out;
        // Each line is a copy, which SetHeaderValue may alter. It is edited as UTF-8 and converted
        // to the code page afterwards.
        for (std::string line : SplitLines(header)) {
            if (!fields.translator.empty()) SetHeaderValue(&line, "translator:", fields.translator);
            if (skeleton && !fields.language.empty()) SetHeaderValue(&line, "language:", fields.language);
            if (skeleton) SetHeaderValue(&line, "code page:", std::to_string(codePage_));
            out += Bytes(line, 0, "the header") + "\r\n";
        }
        return out + "***messages**\r\n";
    }

    // "Name:   value": the value replaced, the name and its blanks kept.
    static void SetHeaderValue(std::string* line, const char* name, const std::string& value)
    {
        size_t n = strlen(name);
        if (line->size() < n || strncasecmp(line->c_str(), name, n) != 0) return;
        // The value starts after the blanks: "Translator:   Old" becomes "Translator:   New". If
        // nothing but blanks follows the name, the value is put at the end of the line.
        size_t at = line->find_first_not_of(" \t", n);
        *line = line->substr(0, at == std::string::npos ? line->size() : at) + value;
    }

    // UTF-8 text in the file's code page; a character it lacks is a problem at the PO line.
    std::string Bytes(const std::string& utf8, int line, const std::string& what)
    {
        // On failure it records a finding and returns an empty string, which the callers write
        // like any other text.
        std::string bytes;
        size_t bad = 0;
        if (FromUtf8(utf8, codePage_, &bytes, &bad)) return bytes;
        // Steps over UTF-8 continuation bytes, so that the message quotes a whole character: with
        // C3 A9 at offset 5, A9 & C0 is 80, end moves from 6 to 7 and both bytes are shown.
        size_t end = bad + 1;
        while (end < utf8.size() && ((unsigned char)utf8[end] & 0xC0) == 0x80) ++end;
        Finding f;
        f.line = line;
        f.message = what + " holds \"" + utf8.substr(bad, end - bad) + "\", which code page " +
                    std::to_string(codePage_) + " lacks: write it with the code page's characters, or save the "
                    "translation in the code page of its language";
        problems_->push_back(f);
        return std::string();
    }

    void Comments(const std::string& comments, int line)
    {
        // A line without its ";" would no longer stand as a comment in the language file, so one
        // is added unless the translator wrote it.
        for (const std::string& c : SplitLines(comments))
            out_ += (c.compare(0, 1, ";") == 0 ? std::string() : "; ") + Bytes(c, line, "a comment") + "\r\n";
    }

    // Writes the translator's comments, the program's comment line and then the entry. A message
    // is marked used even when its translation is empty, so it cannot turn up again as gone.
    void WriteText(const ProgramText& t, PoMessage* m)
    {
        if (m) m->used = true;
        if (m) Comments(m->comments, m->line);
        out_ += CommentLine(t) + "\r\n";
        if (!m || m->translation.empty()) {
            out_ += UntranslatedEntry(t) + "\r\n";
            return;
        }
        // The order counts: conversion to the code page first, then the program's line breaks, and
        // escaping last, since it goes by the lead bytes of the converted text.
        std::string value = EscapeForFile(ProgramLineBreaks(Bytes(m->translation, m->line, "the translation of " +
                                                                       m->context + " \"" + m->english + "\""),
                                                            t.english),
                                          lead_);
        if (m->fuzzy) {
            // Without a previous msgid the present English is named in the note. If that does not
            // fit the script's code page, t.english serves, which is already in it.
            std::string was = m->previous.empty() ? m->english : m->previous;
            std::string wasBytes;
            if (!FromUtf8(was, scriptCodePage_, &wasBytes)) wasBytes = t.english;
            wasBytes = ProgramLineBreaks(wasBytes, t.english);
            out_ += std::string(kReviewNote) + "\"" + EscapeForFile(wasBytes) +
                    "\"; check the translation, then delete the ; before the entry\r\n";
            // The ";" keeps a translation awaiting review out of use, and on export it makes the
            // message fuzzy again.
            out_ += ";" + t.key + "=\"" + value + "\"\r\n";
            return;
        }
        out_ += t.key + "=\"" + value + "\"\r\n";
    }

    // A message the program has no text for: commented out in the block of
    // gone texts, under its place from the notes and its key.
    std::string GoneEntry(const PoMessage& m)
    {
        std::vector<std::string> notes = SplitLines(m.notes);
        // The first note line is trusted as the place only if it starts with the context, as
        // "ABOUT button 3" does for "ABOUT"; otherwise the context alone stands for it.
        std::string where = !notes.empty() && notes[0].compare(0, m.context.size(), m.context) == 0 ? notes[0] : m.context;
        bool message = m.context.compare(0, 8, "message ") == 0;
        std::string english;
        if (!FromUtf8(m.english, scriptCodePage_, &english)) return std::string();
        // The key is computed anew from the English, not read from the notes. A context such as
        // "message 12" gives a key of kind 0 without context, and "ABOUT" gives one of kind 1 with
        // it.
        std::string key = KeyOf(english, message ? std::string() : m.context, message ? 0 : 1);
        // Comments can only append to out_, so the text so far is set aside and the entry is built
        // in out_. The swap at the end restores the earlier text and leaves the entry in saved.
        std::string saved = out_;
        out_.clear();
        Comments(m.comments, m.line);
        out_ += "; " + where + ": \"" + EscapeForFile(english) + "\"\r\n";
        if (m.fuzzy)
            out_ += std::string(kReviewNote) + "\"" + EscapeForFile(english) +
                    "\"; check the translation, then delete the ; before the entry\r\n";
        out_ += ";" + key + "=\"" + EscapeForFile(Bytes(m.translation, m.line, "the translation of " + m.context +
                                                                                  " \"" + m.english + "\""),
                                                  lead_) +
                "\"\r\n";
        std::swap(saved, out_);
        return saved;
    }

    const std::vector<ProgramText>& texts_;
    int scriptCodePage_, codePage_;
    const bool* lead_;
    std::string poPath_;
    std::vector<Finding>* problems_;
    std::string out_;
};

// po_header_field returns allocated memory, which is freed here once copied. A missing header or
// field gives an empty string.
std::string Field(const char* header, const char* name)
{
    if (!header) return std::string();
    char* v = po_header_field(header, name);
    std::string out = v ? v : "";
    free(v);
    return out;
}

// gettext returns null for parts a message does not have, and a std::string must not be made from
// null.
const char* Text(const char* s) { return s ? s : ""; }

}  // namespace

int ScriptCodePage(const rc::Script& script)
{
    for (const rc::Source& s : script.sources) {
        size_t at = s.content.find("#pragma code_page(");
        if (at != std::string::npos) {
            int page = atoi(s.content.c_str() + at + 18);
            if (page > 0) return page;
        }
    }
    return 1252;
}

// On false no PO file has been finished. Lines that could not be read as entries come back in
// *refused, and they are checked before the writer is made, so no translation is dropped silently.
bool ExportPo(const std::vector<ProgramText>& texts, int scriptCodePage, const std::string& lngBytes, int codePage,
              const std::string& poPath, std::string* error, std::vector<Finding>* refused)
{
    EntryFile lng;
    refused->clear();
    if (!ReadEntries(lngBytes, texts, &lng)) {
        *error = "the file has no marker line ***messages**: it is no language file";
        return false;
    }
    if (!lng.unreadable.empty()) {
        *refused = lng.unreadable;
        *error = std::to_string(lng.unreadable.size()) + " line" + (lng.unreadable.size() == 1 ? "" : "s") +
                 " read as no entry: mend them first; nothing was written";
        return false;
    }
    PoWriter writer(texts, scriptCodePage, codePage);
    return writer.Write(lng, poPath, error);
}

// A codePage of 0 asks for the one named in the PO header. *lngBytes is filled before the problems
// are checked, so it is to be used only when the result is true.
bool ImportPo(const std::vector<ProgramText>& texts, int scriptCodePage, const std::string& poPath, int codePage,
              std::string* lngBytes, std::string* error, std::vector<Finding>* problems)
{
    problems->clear();
    std::vector<std::string> reports;
    jmp_buf fatal;
    Reports = &reports;
    FatalExit = &fatal;
    po_file_t file = nullptr;
    // setjmp returns 0 at first. A fatal report jumps back here with 1, the read is skipped and
    // file stays null, which the check below takes as failure.
    if (setjmp(fatal) == 0) file = po_file_read(poPath.c_str(), &kHandler);
    // Both globals point to locals of this function and are cleared before any return.
    Reports = nullptr;
    FatalExit = nullptr;
    if (!file || !reports.empty()) {
        for (const std::string& r : reports) {
            Finding f;
            f.message = r;
            problems->push_back(f);
        }
        *error = "gettext cannot read " + poPath + " as a PO file; nothing was written";
        if (file) po_file_free(file);
        return false;
    }
    const char* header = po_file_domain_header(file, nullptr);  // the file's, until it is freed
    // A missing field reads as 0 through atoi, which the check below turns into an error.
    if (!codePage) codePage = atoi(Field(header, kCodePageField).c_str());
    PoFields fields;
    fields.translator = Field(header, "Last-Translator");
    fields.language = Field(header, "Language");
    if (codePage <= 0) {
        *error = poPath + " names no code page (" + kCodePageField + " in its header): give --codepage";
        po_file_free(file);
        return false;
    }
    std::vector<int> lines = MessageLines(poPath);
    std::vector<PoMessage> messages;
    std::string lngHeader;
    po_message_iterator_t it = po_message_iterator(file, nullptr);
    size_t index = 0;
    // The header also takes up a line in the list, so index advances on the continue as well;
    // otherwise each message would get the line of the one before it.
    for (po_message_t m; (m = po_next_message(it)) != nullptr; ++index) {
        PoMessage p;
        p.line = index < lines.size() ? lines[index] : 0;
        p.english = Text(po_message_msgid(m));
        // An empty msgid alone does not make a header: with a context it is an ordinary message.
        if (p.english.empty() && !po_message_msgctxt(m)) {
            lngHeader = Text(po_message_comments(m));
            continue;
        }
        p.context = Text(po_message_msgctxt(m));
        p.translation = Text(po_message_msgstr(m));
        p.comments = Text(po_message_comments(m));
        p.notes = Text(po_message_extracted_comments(m));
        p.previous = Text(po_message_prev_msgid(m));
        p.fuzzy = po_message_is_fuzzy(m) != 0;
        p.obsolete = po_message_is_obsolete(m) != 0;
        messages.push_back(p);
    }
    po_message_iterator_free(it);
    // The header fields and messages are copies by now, so nothing below refers to the freed file.
    po_file_free(file);
    LngWriter writer(texts, scriptCodePage, codePage, poPath, problems);
    *lngBytes = writer.Run(lngHeader, fields, messages);
    if (!problems->empty()) {
        *error = std::to_string(problems->size()) + " text" + (problems->size() == 1 ? "" : "s") +
                 " not in code page " + std::to_string(codePage) + "; nothing was written";
        return false;
    }
    return true;
}

}  // namespace lng
