#include "tools/lngtool/check.h"

#include <string.h>
#include <strings.h>

#include <algorithm>
#include <map>
#include <set>

#include "lang/dialogscale.h"
#include "lang/langbody.h"
#include "lang/memsource.h"
#include "tools/lngtool/codepage.h"
#include "tools/lngtool/lnglines.h"
#include "util/chars.h"
#include "util/text.h"

namespace lng {

namespace {

// DiagnoseMarker writes this limit out as a number in its message, so the text there must change
// along with these constants.
const size_t kMarkerSearchEnd = (size_t)kMarkerBlockCount * (kMarkerBlockSize - kMarkerBlockOverlap);
// Both ends are allowed: CheckTexts accepts 50 and 300 and reports 49 and 301.
const int kScaleMin = 50, kScaleMax = 300;

// Takes both cases on purpose: CheckLine needs to recognise an uppercase key as a key before it
// can say that the case is wrong.
bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The sort decides first; kind separates messages from dialog texts only for what is neither a
// scaling nor a direction entry.
const char* BufferName(const ProgramText& t)
{
    switch (t.sort) {
    case ProgramText::kScale: return "scaling entry";
    case ProgramText::kDirection: return "direction entry";
    default: return t.kind == 0 ? "message" : "dialog text";
    }
}

// Keyboard shortcuts: single ampersands ("&&" is a plain one).
int CountShortcuts(const std::string& s)
{
    // "Save && &Close" counts 1: the pair is skipped as a whole and the & before C is counted. An
    // ampersand at the very end counts too. This looks at single bytes and is used for the English
    // texts, while translations go through ShortcutMarks.
    int n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') continue;
        if (i + 1 < s.size() && s[i + 1] == '&') {
            ++i;
            continue;
        }
        ++n;
    }
    return n;
}

// Where each single ampersand stands ("&&" is a plain one); a character of
// two bytes is stepped over whole.
std::vector<size_t> ShortcutMarks(const std::string& s, const bool* leadBytes)
{
    std::vector<size_t> marks;
    for (size_t i = 0; i < s.size(); ++i) {
        // This test comes before the one for '&', so the second byte of a character is never
        // examined as a character of its own.
        if (i + 1 < s.size() && IsDoubleByteChar(leadBytes, s[i], s[i + 1])) {
            ++i;
            continue;
        }
        if (s[i] != '&') continue;
        if (i + 1 < s.size() && s[i + 1] == '&') {
            ++i;
            continue;
        }
        // The offset is that of the ampersand, so the marked letter starts at offset + 1, which
        // may lie past the end of the string.
        marks.push_back(i);
    }
    return marks;
}

// "W*H" with optional spaces before each number and after the last.
bool IsScaleValue(const std::string& v)
{
    // "120* 110 " passes, but "120 *110" does not, because the asterisk must follow the first
    // number directly. The size of the numbers is left to the range test in CheckTexts.
    size_t i = 0;
    for (int part = 0; part < 2; ++part) {
        while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
        size_t digits = i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
        if (i == digits) return false;
        if (part == 0) {
            if (i >= v.size() || v[i] != '*') return false;
            ++i;
        }
    }
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
    // Anything left over after the second number and its blanks, such as a percent sign, makes the
    // value malformed.
    return i == v.size();
}

// The whole body is valid UTF-8 with at least one multi-byte character.
bool LooksLikeUtf8(const std::string& s, size_t begin, size_t end, size_t* first)
{
    // Pure ASCII returns false, since it reads the same in the Windows code pages and says nothing
    // about the encoding. *first is written at the first multi-byte character, even if a later
    // byte then makes the result false, so callers may use it only after true.
    bool multi = false;
    for (size_t i = begin; i < end;) {
        unsigned char c = (unsigned char)s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Number of continuation bytes the lead byte asks for: 0xC3 gives 1, 0xE2 gives 2, 0xF0
        // gives 3. A continuation byte standing alone, or a byte above 0xF4, gives -1 and ends the
        // test.
        int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : -1;
        // 0xC0 and 0xC1 fit the two-byte pattern but could only encode ASCII characters in a
        // longer form, which UTF-8 forbids.
        if (extra < 0 || c == 0xC0 || c == 0xC1) return false;
        for (int k = 1; k <= extra; ++k)
            if (i + k >= end || ((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
        if (!multi) *first = i;
        multi = true;
        i += extra + 1;
    }
    return multi;
}

// Code pages whose characters may take two bytes: a UTF-8 look-alike is no sign there.
bool IsMultiByteCodePage(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361 ||
           codePage == 65001;
}

// Shows at most the given number of bytes, separated by blanks, and adds " ..." if more follow.
// The cast to unsigned char matters: a negative char would be widened and print as more than two
// digits.
std::string HexBytes(const std::string& bytes, size_t most)
{
    std::string out;
    char hex[8];
    for (size_t i = 0; i < bytes.size() && i < most; ++i) {
        snprintf(hex, sizeof hex, "%s%02X", i ? " " : "", (unsigned char)bytes[i]);
        out += hex;
    }
    if (bytes.size() > most) out += " ...";
    return out;
}

// What follows "name:" on the header line at start, without blanks around it.
std::string HeaderValue(const std::string& bytes, size_t start, const char* name)
{
    // start must be the offset where the name itself begins, because just its length is skipped
    // and its letters are not compared. A header line that ends with the file has no line break to
    // find, and then the rest of the bytes is the value.
    size_t b = start + strlen(name), e = bytes.find_first_of("\r\n", b);
    std::string v = bytes.substr(b, e == std::string::npos ? std::string::npos : e - b);
    size_t first = v.find_first_not_of(" \t"), last = v.find_last_not_of(" \t");
    // A value of nothing but blanks comes back empty, which CheckHeader treats as not filled in.
    return first == std::string::npos ? std::string() : v.substr(first, last - first + 1);
}

// Ten bytes are needed: eight digits, "=" and the opening quote. end must not lie before at, as
// the subtraction is unsigned. Uppercase digits pass here, unlike in the program's own lookup.
bool StartsLikeEntry(const std::string& bytes, size_t at, size_t end)
{
    if (end - at < 10) return false;
    for (size_t k = 0; k < 8; ++k)
        if (!IsHex(bytes[at + k])) return false;
    return bytes[at + 8] == '=' && bytes[at + 9] == '"';
}

// Holds the state of one check. It keeps references to the caller's bytes and texts, so both must
// outlive it, and Run adds to members that are never reset, so each object is good for a single
// run.
class Checker {
public:
    Checker(const std::string& bytes, const std::vector<ProgramText>& texts, const CheckOptions& options)
        : bytes_(bytes), texts_(texts), options_(options), lines_(bytes)
    {
        // The map points into texts rather than copying, so that vector must not grow or move
        // while the checker lives. If two texts had the same key, the later one would win.
        for (const ProgramText& t : texts) known_[t.key] = &t;
    }

    std::vector<Finding> Run()
    {
        // Set before anything is loaded, because both the early return below and CheckEncoding
        // rely on it. A file shorter than three bytes simply compares unequal.
        bom_ = bytes_.compare(0, 3, "\xEF\xBB\xBF") == 0;
        MemorySource source(bytes_.data(), bytes_.size());
        // Read as the program reads it on a system of the file's code page.
        leadBytes_ = LeadBytesOf(options_.codePage ? options_.codePage : DeclaredCodePage(bytes_));
        // Without a loaded body there are no entries to look at, so the byte order mark and the
        // reason for the missing marker are all that can be told.
        if (!LoadBodyFrom(res_, source, leadBytes_)) {
            AddByteOrderMark();
            DiagnoseMarker();
            return findings_;
        }
        // Offset in the file's bytes. The body limit is counted from the first byte of the marker,
        // so the marker's own line uses up part of it.
        marker_ = bytes_.find(kMarker);
        bodyEnd_ = std::min(bytes_.size(), marker_ + (size_t)kBodyMax);
        // Has to come before CheckLines and CheckTexts, which turn positions in the processed text
        // into line numbers through body_, and before CheckLimits, which needs nulStop_.
        MapBreaks();
        // The order matters from here: this sets wholeUtf8_, CheckCodePage sets codePage_ and
        // CheckHeader sets language_, and the later passes use these to choose or suppress
        // findings.
        CheckEncoding();
        CheckCodePage();
        CheckHeader();
        // Must run before CheckTexts, which looks up commented entries in commented_ and skips the
        // word test on lines listed in utf8Lines_.
        CheckLines();
        CheckLimits();
        CheckTexts();
        // Both this and AddNonsense report what CheckTexts has collected, so they can run only
        // when it has visited the last text.
        AddSameShortcuts();
        AddNonsense();
        std::stable_sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) {
            return (a.line ? a.line : 1 << 30) < (b.line ? b.line : 1 << 30);
        });
        return findings_;
    }

private:
    void Add(int line, const std::string& message, Finding::Sort sort = Finding::kFault)
    {
        findings_.push_back({line, message, sort, std::string(), false});
    }

    // A fault the translator may accept in the file; the message says how.
    void AddNamed(int line, const std::string& name, const std::string& message)
    {
        // An accepted finding is kept in the list and merely gets another sort, so the caller can
        // still show or count it.
        bool accepted = IsAccepted(name, line);
        std::string how = line > 0 ? "; accept: " + name + "\" on a comment line above the entry"
                                   : "Accept: " + name + "\" in the header";
        findings_.push_back({line, message + " (where it is meant, write \"" + how + ")",
                             accepted ? Finding::kAccepted : Finding::kFault, name});
    }

    // "; accept: <names>" among the comment lines right above line, or
    // "Accept: <names>" in the header (everything before the marker).
    bool IsAccepted(const std::string& name, int line) const
    {
        // The comma added at the end lets the loop treat the last name like the others: "
        // shortcut, words" becomes " shortcut, words," and yields "shortcut" and "words" after
        // trimming. Names must match completely and in case, so "shortcut" does not cover
        // "shortcut-end".
        auto names = [&](const std::string& text, size_t from) {
            std::string list = text.substr(from) + ",";
            for (size_t b = 0, e; (e = list.find(',', b)) != std::string::npos; b = e + 1) {
                std::string n = list.substr(b, e - b);
                size_t f = n.find_first_not_of(" \t"), l = n.find_last_not_of(" \t");
                if (f != std::string::npos && n.substr(f, l - f + 1) == name) return true;
            }
            return false;
        };
        size_t header = FindHeaderLine(bytes_, "accept:");
        if (header != std::string::npos && names(HeaderValue(bytes_, header, "accept:"), 0)) return true;
        const size_t noteLength = strlen(kAcceptNote);
        for (int k = line - 1; k > lines_.LineOf(marker_); --k) {
            std::string above = lines_.Line(bytes_, k);
            if (above.empty() || above[0] != ';') break;
            if (above.compare(0, noteLength, kAcceptNote) == 0 && names(above, noteLength)) return true;
        }
        return false;
    }

    // Meant for a body that failed to load: the exact marker is tried first, then spellings close
    // to it, and the first explanation that fits is the one reported.
    void DiagnoseMarker()
    {
        size_t m = bytes_.find(kMarker);
        if (m != std::string::npos && m > kMarkerSearchEnd) {
            Add(lines_.LineOf(m), "the marker ***messages** starts at byte " + std::to_string(m) +
                                      ", beyond the first 523,264 bytes where the program looks for it");
            return;
        }
        // The marker is within reach and still the load failed, which leaves its distance from the
        // end of the file as the reason.
        if (m != std::string::npos) {
            Add(lines_.LineOf(m), "the marker ***messages** must start at least 16 bytes before the end of the file");
            return;
        }
        // Near misses: the wrong number of asterisks, or capitals.
        for (size_t i = 0; i + 8 <= bytes_.size(); ++i) {
            if (strncasecmp(bytes_.c_str() + i, "messages", 8) != 0) continue;
            bool starBefore = i > 0 && bytes_[i - 1] == '*';
            bool starAfter = i + 8 < bytes_.size() && bytes_[i + 8] == '*';
            // One asterisk next to the word is required, so that "messages" in an ordinary
            // sentence of the header is not taken for a misspelt marker. "**Messages**" is caught,
            // as the comparison ignores case.
            if (starBefore || starAfter) {
                Add(lines_.LineOf(i), "this is not the marker: it is ***messages** exactly (three asterisks, "
                                      "lowercase \"messages\", two asterisks)");
                return;
            }
        }
        Add(0, "no marker line ***messages**: the program reads nothing of this file");
    }

    void MapBreaks()
    {
        // Relates the processed text in res_ to the bytes of the file. Until this has run, body_
        // is an empty default and LineOfProcessed must not be used.
        body_ = BodyLines(bytes_, res_);
        nulStop_ = body_.NulStop();
    }

    // Takes an offset into res_.Text. Offsets into bytes_ go to lines_.LineOf instead; mixing the
    // two up gives wrong line numbers.
    int LineOfProcessed(size_t p) const { return body_.LineOf(p); }

    void CheckEncoding()
    {
        size_t first = 0;
        // The byte order mark is itself a valid three-byte sequence, so a file that is plain ASCII
        // after it counts as UTF-8 here. The other branch therefore reports a mark only when some
        // later byte is not UTF-8.
        wholeUtf8_ = LooksLikeUtf8(bytes_, 0, bytes_.size(), &first);
        // One finding for a UTF-8 file: its bytes, words and code page follow from it.
        if (wholeUtf8_)
            Add(bom_ ? 1 : lines_.LineOf(first),
                std::string(bom_ ? "the file is UTF-8 with a byte order mark" : "the file looks like UTF-8") +
                    ": the program shows its bytes in the Windows code page, so save it in the code page of its "
                    "language (1252 for German ...)" + (bom_ ? ", without a byte order mark" : ""));
        else
            AddByteOrderMark();
    }

    void AddByteOrderMark()
    {
        if (bom_)
            Add(1, "the file starts with a UTF-8 byte order mark: save it in the Windows code page of its "
                   "language (1252 for German, 1255 for Hebrew ...), without one");
    }

    // Every byte must be a character of the file's code page, which a
    // module is made with.
    void CheckCodePage()
    {
        // A code page given as an option wins over the header. 0 means that neither names one, and
        // codePage_ then stays 0, which turns off the tests that need to decode text.
        codePage_ = options_.codePage ? options_.codePage : DeclaredCodePage(bytes_);
        if (codePage_ == 0) {
            size_t at = FindCodePageLine(bytes_);
            if (at == std::string::npos)
                Add(0, "the header has no \"Code page:\" line: write the Windows code page this file is saved in, "
                       "such as \"Code page: 1252\"; a language module is made with it");
            else
                Add(lines_.LineOf(at), "the header's \"Code page:\" line holds no number: write the Windows code page "
                                       "this file is saved in (1252 for German, 1255 for Hebrew ...); a language "
                                       "module is made with it");
            return;
        }
        std::vector<size_t> bad;
        // Stands after the missing code page was reported, so a UTF-8 file still hears about its
        // header. Testing its bytes one by one would only repeat the encoding finding many times.
        if (wholeUtf8_) return;  // said once
        // The part handed over starts at byte 0 of the file, so the offsets returned in bad can be
        // used on bytes_ directly. What lies behind the body's end is left out, as the program
        // does not read it.
        if (!FindUndefinedBytes(bytes_.substr(0, bodyEnd_), codePage_, &bad)) {
            size_t at = FindCodePageLine(bytes_);
            Add(at == std::string::npos ? 0 : lines_.LineOf(at),
                "code page " + std::to_string(codePage_) + " is not one lngtool knows");
            return;
        }
        const std::string named = options_.codePage ? "given with --codepage" : "which the header names";
        // Gathers the bad bytes of each line into one finding; the inner loop moves k on to the
        // first one of another line. This relies on the offsets being in ascending order.
        for (size_t k = 0; k < bad.size();) {
            int line = lines_.LineOf(bad[k]);
            std::string list;
            size_t count = 0, cut = std::string::npos;
            for (; k < bad.size() && lines_.LineOf(bad[k]) == line; ++k, ++count) {
                char hex[8];
                snprintf(hex, sizeof hex, "0x%02X", (unsigned char)bytes_[bad[k]]);
                list += (count ? ", " : "") + std::string(hex);
                if (IsCutCharacter(bad[k])) cut = bad[k];
            }
            // A cut character explains more than a list of byte values, so it takes the place of
            // the list for the whole line. If a line has several, the last one is described.
            if (cut != std::string::npos) {
                char hex[8];
                snprintf(hex, sizeof hex, "0x%02X", (unsigned char)bytes_[cut]);
                // For example, in code page 932 the byte 0x83 begins a two-byte character;
                // directly before the closing quote it has no second byte, and the message says
                // that a quote follows. At the end of the file next becomes 0 and is worded as the
                // line's end.
                char next = cut + 1 < bytes_.size() ? bytes_[cut + 1] : 0;
                Add(line, "the byte " + std::string(hex) + " is no character of code page " +
                              std::to_string(codePage_) + ": it begins one, but " +
                              (next == '"' ? std::string("a quote") : next == '\r' || next == '\n' || !next
                                                                         ? std::string("the line's end")
                                                                         : "\"" + std::string(1, next) + "\"") +
                              " follows, which ends none: the character was cut; write it whole (both its bytes), or save the "
                              "file in the code page its header names");
                continue;
            }
            Add(line, (count == 1 ? "the byte " + list + " is no character" : "the bytes " + list + " are no characters") +
                          " of code page " + std::to_string(codePage_) + ", " + named);
        }
    }

    // A lead byte before a byte that cannot be a character's second.
    bool IsCutCharacter(size_t at) const
    {
        // Without a lead byte table no byte can begin a two-byte character, so nothing counts as
        // cut. At the end of the file 0 stands in for the second byte.
        return leadBytes_ && leadBytes_[(unsigned char)bytes_[at]] &&
               !IsDoubleByteChar(leadBytes_, bytes_[at], at + 1 < bytes_.size() ? bytes_[at + 1] : 0);
    }

    // The Language: and Translator: lines filled in, and the code page one
    // of the language's own.
    void CheckHeader()
    {
        // The names are lowercase for the search in the header; the message puts the first letter
        // back in uppercase, so "language:" is shown as "Language:".
        static const struct {
            const char* name;
            const char* write;
        } lines[] = {{"language:", "the language, such as Deutsch"}, {"translator:", "your name"}};
        for (const auto& l : lines) {
            size_t at = FindHeaderLine(bytes_, l.name);
            // A header line that is absent is passed over in silence; one that is empty or still
            // starts with "<" is reported.
            if (at == std::string::npos) continue;
            std::string value = HeaderValue(bytes_, at, l.name);
            if (value.empty() || value[0] == '<')
                Add(lines_.LineOf(at), "the header's \"" + std::string(1, (char)toupper(l.name[0])) +
                                           std::string(l.name + 1, strlen(l.name) - 1) + "\" line is not filled in: "
                                           "write " + l.write + " there");
        }
        size_t at = FindHeaderLine(bytes_, "language:");
        // In a UTF-8 file language_ stays null, which also switches off the comparisons of
        // direction and language in CheckTexts.
        if (at == std::string::npos || wholeUtf8_) return;
        std::string value = HeaderValue(bytes_, at, "language:"), utf8;
        // The file's own code page is tried first. The loop after it stops looking as soon as one
        // page yields a known language, so with an ambiguous name the order of the pages decides.
        if (codePage_ != 0 && ToUtf8(value, codePage_, &utf8)) language_ = FindLanguage(utf8);
        // A native name saved in another code page than the header says.
        for (int page : {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 874, 932, 936, 949, 950})
            if (!language_ && ToUtf8(value, page, &utf8)) language_ = FindLanguage(utf8);
        // An unknown language name is not a finding of its own: there is nothing to compare the
        // code page with.
        if (!language_ || codePage_ == 0 || UsesCodePage(*language_, codePage_)) return;
        // The number to correct is on the "Code page:" line. If the page came from the options and
        // the header has no such line, the finding goes to the "Language:" line.
        size_t page = FindCodePageLine(bytes_);
        Add(page == std::string::npos ? lines_.LineOf(at) : lines_.LineOf(page),
            "code page " + std::to_string(codePage_) + " is not the Windows code page of " + EnglishName(*language_) +
                ", which the \"Language:\" line names: save the file in " + CodePagesOf(*language_) +
                " and write that number here");
    }

    // Texts that read as no words of the code page: the file is saved in another.
    void CheckWords(const std::string& value, int at)
    {
        // The lines in utf8Lines_ were filled by CheckUtf8Runs during CheckLines; their text would
        // read as nonsense for a reason already given.
        if (wholeUtf8_ || codePage_ == 0 || utf8Lines_.count(at)) return;  // said already
        std::string word = NonsenseWord(value, codePage_);
        if (word.empty() || IsAccepted("words", at)) return;
        // Texts come in the order of the program's list, not of the file, so the lowest line has
        // to be picked by comparison. Accepted lines return above and are not counted, which means
        // that accepting the reported line brings up the next one.
        if (nonsenseLines_++ == 0 || at < nonsenseLine_) {
            nonsenseLine_ = at;
            nonsenseWord_ = word.size() > 40 ? word.substr(0, 40) + "..." : word;
        }
    }

    // A wrong code page tends to spoil many lines at once, so they are folded into one finding at
    // the first of them. With 3 lines counted the text adds "(and 2 more lines like it)", with 2
    // "(and 1 more line like it)".
    void AddNonsense()
    {
        if (nonsenseLines_ == 0) return;
        std::string more = nonsenseLines_ > 1 ? " (and " + std::to_string(nonsenseLines_ - 1) + " more line" +
                                                    (nonsenseLines_ > 2 ? "s" : "") + " like it)"
                                              : std::string();
        AddNamed(nonsenseLine_, "words",
                 "in code page " + std::to_string(codePage_) + " this text reads \"" + nonsenseWord_ + "\"" + more +
                     ", no word of any language: the file seems saved in another code page than its header names");
    }

    // A run of bytes from 0x80 that is UTF-8 as a whole is text pasted from
    // a UTF-8 source; a single-byte code page shows each byte as a character.
    // Runs are taken between ASCII bytes, so that a letter of the code page
    // that happens to start a UTF-8 sequence inside a word is no finding.
    void CheckUtf8Runs(const std::string& value, int line)
    {
        // With no code page known the runs are still tested, since codePage_ 0 is not among the
        // multi-byte pages.
        if (wholeUtf8_ || IsMultiByteCodePage(codePage_)) return;
        for (size_t i = 0; i < value.size();) {
            if ((unsigned char)value[i] < 0x80) {
                ++i;
                continue;
            }
            // Extends over all neighbouring bytes from 0x80, and the whole stretch must be UTF-8.
            // The bytes C3 A4 between two ASCII letters are reported, and in code page 1252 they
            // show as "Ã¤"; a lone E4 is an ordinary letter there and passes.
            size_t j = i;
            while (j < value.size() && (unsigned char)value[j] >= 0x80) ++j;
            size_t first = 0;
            if (LooksLikeUtf8(value, i, j, &first)) {
                std::string run = value.substr(i, j - i), shown;
                std::string page = codePage_ ? "code page " + std::to_string(codePage_) : "the Windows code page";
                std::string as = codePage_ && ToUtf8(run, codePage_, &shown) ? " \"" + shown + "\"" : " one character each";
                // Tells CheckWords to leave this line alone when CheckTexts gets to it later.
                utf8Lines_.insert(line);
                Add(line, "the bytes " + HexBytes(run, 8) + " are UTF-8 (\"" + run + "\"): the program shows them in " +
                              page + " as" + as + "; write the text in the file's code page, not in UTF-8");
            }
            i = j;
        }
    }

    void CheckLines()
    {
        const char* t = res_.Text;
        size_t n = (size_t)res_.TextLength;
        // True if the body stops at its size limit in the middle of the file. If a NUL byte ended
        // it, that is the reason for the stop and the last line is checked like the others.
        bool cut = bodyEnd_ < bytes_.size() && nulStop_ == std::string::npos;
        size_t p = 0;
        while (p < n && t[p] != kFormFeed) ++p;  // the marker's line
        while (p < n && t[p] == kFormFeed) ++p;
        // In the processed text form feeds separate the lines, and a run of them counts as one
        // break. A line that reaches n has no break after it, which CheckLine learns through its
        // last argument.
        while (p < n) {
            size_t e = p;
            while (e < n && t[e] != kFormFeed) ++e;
            // The line cut by the body's end is reported with the limits.
            if (!(cut && e == n)) CheckLine(p, std::string(t + p, e - p), LineOfProcessed(p), e == n);
            p = e;
            while (p < n && t[p] == kFormFeed) ++p;
        }
    }

    // What the program shows from a line that is no well-formed entry but
    // starts with a key of the program: it finds lines by their first eight
    // bytes and takes the text from the eleventh. Empty when it never finds it.
    std::string ShownByKey(size_t p, const std::string& s) const
    {
        if (s.size() < 8 || p + 9 > (size_t)res_.TextLength) return std::string();  // not in the line index
        if (s.size() >= 10 && s[8] == '=' && s[9] == '"') return std::string();     // an entry
        // Stricter than IsHex: the program finds only lowercase keys, so a line with an uppercase
        // key is one it does not show.
        for (size_t k = 0; k < 8; ++k)
            if (!((s[k] >= '0' && s[k] <= '9') || (s[k] >= 'a' && s[k] <= 'f'))) return std::string();
        auto t = known_.find(s.substr(0, 8));
        if (t == known_.end()) return std::string();
        // Uses the buffer size of that very text, so the quoted result is cut off just where the
        // program would cut it.
        std::vector<char> value(t->second->buffer);
        (void)CopyEntryValue(res_, res_.Text + p, value.data(), value.size());
        std::string v(value.data());
        // A form feed at the end means that the copy ran on to the line's break because no closing
        // quote stopped it. It is taken off and described in words, as it would not be visible in
        // the message.
        bool stray = !v.empty() && v.back() == kFormFeed;
        if (stray) v.pop_back();
        std::string shown;
        // Control characters are spelled out as escapes to keep the finding on one line.
        for (char c : v) shown += c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : std::string(1, c);
        return ": the program still finds this line by its key and shows [" + shown + "]" +
               (stray ? " followed by a stray character" : "") + " for " + Describe(*t->second);
    }

    // p is the line's offset in the processed text, s its content and line its number in the file.
    // The tests go from the start of the line to its end and return at the first one that spoils
    // the entry, so the later ones can rely on eight hexadecimal digits, "=" and a quote being in
    // place.
    void CheckLine(size_t p, const std::string& s, int line, bool last)
    {
        size_t w = s.find_first_not_of(" \t");
        // A blank line leaves previous_ as it is, so a comment still counts as the previous one
        // for a commented entry that follows after an empty line.
        if (w == std::string::npos) return;
        std::string trimmed = s.substr(w);
        bool comment = trimmed[0] == ';' || trimmed[0] == '#' || trimmed[0] == '[' || trimmed.compare(0, 2, "//") == 0;
        // Saved before it is replaced, because NoteCommentedEntry needs the comment before this
        // one. A line that is no comment clears it.
        std::string previous = previous_;
        previous_ = comment ? trimmed : std::string();
        if (comment) {
            if (w == 0) NoteCommentedEntry(s, line, previous);
            return;
        }
        if (w > 0) {
            Add(line, "the key must stand at the very start of its line: the program never finds this entry");
            return;
        }
        const std::string shown = ShownByKey(p, s);
        // A malformed line which the program finds all the same occupies its key, so a proper
        // entry further down is reported as a duplicate. emplace keeps the first line number if
        // the key is already there.
        if (!shown.empty()) entries_.emplace(s.substr(0, 8), line);
        size_t eq = s.find('=');
        if (eq == std::string::npos) {
            Add(line, "neither an entry (key=\"text\") nor a comment (start comment lines with \";\")" + shown);
            return;
        }
        std::string key = s.substr(0, eq);
        size_t keyEnd = key.find_last_not_of(" \t");
        // Catches keys with blanks before the "=", such as "0a1b2c3d =". The blanks are removed
        // from key so that the message can show the corrected form.
        if (keyEnd != std::string::npos && keyEnd + 1 < key.size()) {
            key.erase(keyEnd + 1);
            Add(line, "a blank stands between the key and \"=\"" +
                          (shown.empty() ? std::string(": the program never finds this entry") : shown) +
                          "; write " + key + "=\"text\" with nothing between the key, \"=\" and the quote");
            return;
        }
        // A line that starts with "=" has an empty key and must not pass as hexadecimal just
        // because the loop finds nothing to object to.
        bool allHex = !key.empty();
        bool upper = false;
        for (char c : key) {
            if (!IsHex(c)) allHex = false;
            if (c >= 'A' && c <= 'F') upper = true;
        }
        if (!allHex) {
            Add(line, "\"" + EscapeForFile(key) + "\" is not a key of eight hexadecimal digits" + shown);
            return;
        }
        if (key.size() != 8) {
            Add(line, "the key " + key + " has " + std::to_string(key.size()) + " digits: a key has exactly eight" + shown);
            return;
        }
        // The key is not entered into entries_, as the program does not see it; a lowercase twin
        // further down is then no duplicate.
        if (upper) {
            std::string lower = key;
            for (char& c : lower) c = (char)tolower((unsigned char)c);
            Add(line, "the key " + key + " is written in uppercase: the program only finds lowercase keys (" + lower + ")");
            return;
        }
        // The key has eight digits here, so "=" is at index 8 and the quote is expected at 9. The
        // length is tested first because the line may end right after "=".
        if (s.size() < 10 || s[9] != '"') {
            Add(line, (s.size() > 9 && (s[9] == ' ' || s[9] == '\t') ? "a blank stands between \"=\" and the quote"
                                                                      : "the text must begin with a double quote right after \"=\"") +
                          shown + "; write " + key + "=\"text\"");
            return;
        }
        // The last quote of the line closes the text, so quotes inside it do no harm. Since index
        // 9 holds the opening quote, the search always succeeds, and the result 9 means that there
        // is no other.
        size_t close = s.rfind('"');
        if (close == 9) {
            Add(line, "the text has no closing double quote: the program would show it with a stray character at its end");
        } else if (s.find_first_not_of(" \t", close + 1) != std::string::npos) {
            Add(line, "text after the closing double quote is ignored: " + Shorten(s.substr(close + 1)));
        }
        CheckUtf8Runs(s.substr(10, close == 9 ? std::string::npos : close - 10), line);
        CheckDoubledSecondBytes(line);
        // Applies when nothing ends the last line. The length counted from index 10 includes the
        // closing quote, which has to be read as well.
        if (last && s.size() - 10 > (size_t)kLastLineValueMax)
            Add(line, "the file ends without a line break after this entry: the program reads only " +
                          std::to_string(kLastLineValueMax) + " bytes of it; end the file with a line break");
        auto seen = entries_.find(key);
        if (seen != entries_.end()) {
            // Which of the two entries counts is asked of the program's own lookup instead of
            // assuming the first or the last. The pointer it returns lies in res_.Text, hence the
            // subtraction.
            const char* used = FindEntryLine(res_, key.c_str());
            int usedLine = used ? LineOfProcessed((size_t)(used - res_.Text)) : 0;
            Add(line, "the key " + key + " is also on line " + std::to_string(seen->second) +
                          (usedLine ? ": the program uses the entry on line " + std::to_string(usedLine) +
                                          "; delete the other"
                                    : std::string(": the program may use either entry")));
        } else {
            // Duplicates do not replace the number, so a third entry is also reported against the
            // first line.
            entries_[key] = line;
        }
        if (!known_.count(key)) Add(line, "the key " + key + " matches no text of the program");
    }

    // A backslash after a character whose second byte is 0x5C (in 932: 能 表
    // ソ 十 ...), written for a reader that took that byte for an escape: the
    // program reads the character whole, so the backslash stands for itself
    // and shows. Before a quote, n, r, t or a backslash it is an escape,
    // which reads as meant whichever way.
    void CheckDoubledSecondBytes(int line)
    {
        if (!leadBytes_) return;
        const std::string raw = lines_.Line(bytes_, line);
        for (size_t i = 0; i + 2 < raw.size(); ++i) {
            // In code page 932 the bytes 95 5C are one character. In 95 5C 5C 82 the step below
            // lands on the first 5C, sees another one behind it and 82 after that, which is no
            // escape letter, so the line is reported.
            if (!IsDoubleByteChar(leadBytes_, raw[i], raw[i + 1])) continue;
            ++i;
            if (raw[i] != '\\' || raw[i + 1] != '\\') continue;
            char after = i + 2 < raw.size() ? raw[i + 2] : 0;
            // strchr also finds the terminating zero of its string, so the extra test of after
            // keeps the end of the line from passing as an escape.
            if (strchr("nrt\"\\", after) && after) continue;
            std::string shown, character = raw.substr(i - 1, 2);
            if (!ToUtf8(character, codePage_, &shown)) shown = HexBytes(character, 2);
            Add(line, "the program shows a backslash after \"" + shown + "\" (" + HexBytes(character, 2) +
                          "): it reads the character whole, its second byte 0x5C is no escape to double; delete "
                          "the backslash after it (write \\\\ for a backslash the text shows)");
            // One finding is enough for a line, however many such characters it holds.
            return;
        }
    }

    // ;key="..." : an entry the program skips, so it shows the English
    // text; below a review note its English changed since it was translated.
    void NoteCommentedEntry(const std::string& s, int line, const std::string& previous)
    {
        // The positions are those of an entry moved on by the semicolon: key at 1 to 8, "=" at 9,
        // quote at 10. A blank after the semicolon makes the line an ordinary comment.
        if (s.size() < 11 || s[0] != ';' || s[9] != '=' || s[10] != '"') return;
        std::string key = s.substr(1, 8);
        for (char c : key)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return;
        // Keys the program does not know are ignored, and of several commented entries with one
        // key the first is kept.
        if (!known_.count(key) || commented_.count(key)) return;
        Commented c;
        c.line = line;
        c.review = previous.compare(0, strlen(kReviewNote), kReviewNote) == 0;
        // The first two bytes of the comment are left out, so the message quotes the note without
        // its comment sign.
        if (c.review) c.note = previous.substr(2);
        commented_[key] = c;
    }

    void AddUntranslated(const ProgramText& t)
    {
        auto c = commented_.find(t.key);
        if (c == commented_.end()) {
            Add(0, "no translation of " + Describe(t), Finding::kUntranslated);
            return;
        }
        if (c->second.review)
            Add(c->second.line, "marked for review: " + Describe(t) + " (" + c->second.note +
                                    "): the program shows the English text until the \";\" before the entry is deleted",
                Finding::kUntranslated);
        else
            Add(c->second.line, "not translated yet: " + Describe(t) + ", which the program shows in English; write "
                                "the translation and delete the \";\" before the entry",
                Finding::kUntranslated);
        // Marks the finding that was added just above, so nothing else may be added in between.
        findings_.back().review = c->second.review;
    }

    void CheckLimits()
    {
        if (nulStop_ != std::string::npos) {
            // The length 6 is needed because the set itself starts with a NUL and would be empty
            // as a plain C string. A file merely padded with NULs and blanks at its end gives no
            // finding.
            if (bytes_.find_first_not_of(std::string("\0 \t\r\n\f", 6), nulStop_) != std::string::npos)
                Add(lines_.LineOf(nulStop_), "a NUL byte ends the language file for the program: nothing after it is read");
            // The program stops at the NUL, so how far the body limit reaches no longer matters.
            return;
        }
        if (bodyEnd_ >= bytes_.size()) return;
        // Lines from the one that holds the body's end.
        size_t start = bodyEnd_;
        while (start > marker_ && bytes_[start - 1] != '\n' && bytes_[start - 1] != '\r') --start;
        int reported = 0, more = 0;
        for (size_t ls = start; ls < bytes_.size();) {
            size_t le = ls;
            while (le < bytes_.size() && bytes_[le] != '\n' && bytes_[le] != '\r') ++le;
            if (StartsLikeEntry(bytes_, ls, le)) {
                // Ten entries are named one by one, the others only counted: with 25 of them there
                // are 10 findings and one that says 15 more.
                if (reported >= 10) {
                    ++more;
                } else if (ls < bodyEnd_) {
                    ++reported;
                    Add(lines_.LineOf(ls), "this entry crosses the end of the 65,536 bytes after the marker that the "
                                           "program reads: it reads only its beginning");
                } else {
                    ++reported;
                    Add(lines_.LineOf(ls), "this entry lies beyond the 65,536 bytes after the marker that the "
                                           "program reads: it never finds it");
                }
            }
            ls = le;
            while (ls < bytes_.size() && (bytes_[ls] == '\n' || bytes_[ls] == '\r')) ++ls;
        }
        if (more) Add(0, std::to_string(more) + " more entries lie beyond the 65,536 bytes after the marker");
    }

    void CheckTexts()
    {
        // Large enough for the longest value a body can hold, so a second copy into it gives the
        // full length, while the text's own buffer shows what the program keeps.
        std::vector<char> whole(kBodyAlloc);
        for (const ProgramText& t : texts_) {
            const char* line = FindEntryLine(res_, t.key.c_str());
            if (!line) {
                // A missing scaling entry is no finding, as it is optional, and a missing
                // direction entry matters only if the named language is written right to left.
                if (t.sort == ProgramText::kText) AddUntranslated(t);
                if (t.sort == ProgramText::kDirection && language_ && language_->rightToLeft)
                    AddNamed(0, "direction", "the file has no direction entry, so every dialog stays left to right, "
                                             "but " + EnglishName(*language_) + ", which the \"Language:\" line "
                                             "names, is written right to left: write " + t.key + "=\"RTL\"");
                continue;
            }
            int at = LineOfProcessed((size_t)(line - res_.Text));
            std::vector<char> buffer(t.buffer);
            bool fits = CopyEntryValue(res_, line, buffer.data(), buffer.size());
            (void)CopyEntryValue(res_, line, whole.data(), whole.size());
            std::string value(buffer.data());
            size_t length = strlen(whole.data());
            // One byte of the buffer goes to the terminating zero, so a buffer of 64 keeps 63
            // bytes. The tests below go on with the shortened value, which is what the program
            // shows.
            if (!fits)
                Add(at, "the translation is " + std::to_string(length) + " bytes long: the program's buffer for a " +
                            BufferName(t) + " keeps only " + std::to_string(t.buffer - 1));
            if (!value.empty() && value.back() == kFormFeed) continue;  // no closing quote, said above
            switch (t.sort) {
            case ProgramText::kScale: {
                int w = 100, h = 100;
                // The form is tested before ParseDialogScale is called, so w and h hold two real
                // numbers when the range is checked. "120*110" gives 120 and 110 and passes;
                // "40*100" has the right form but is refused because 40 is below the minimum.
                if (!IsScaleValue(value)) {
                    Add(at, "the scaling entry of " + t.context + " must be width*height in percent, such as 120*110");
                } else {
                    (void)ParseDialogScale(value.c_str(), &w, &h);
                    if (w < kScaleMin || w > kScaleMax || h < kScaleMin || h > kScaleMax)
                        Add(at, "the scaling entry of " + t.context + " is " + value + ": each percentage must lie in " +
                                    std::to_string(kScaleMin) + " to " + std::to_string(kScaleMax));
                    else if (options_.moduleBeside && (w != 100 || h != 100))
                        Add(at, "a language module kvxlng.dll lies beside this file: the program takes " + t.context +
                                    " from the module, whose dialogs are scaled already, and scales it again by " +
                                    value + "; ship one of the two, or write 100*100 here",
                            Finding::kWarning);
                }
                break;
            }
            case ProgramText::kDirection:
                if (value != "LTR" && value != "RTL")
                    Add(at, "the direction entry must be \"LTR\" or \"RTL\" (capitals), not " + Shorten(value));
                else if (value == "RTL" && language_ && !language_->rightToLeft)
                    AddNamed(at, "direction", "the direction entry asks for right-to-left layout, but " +
                                                  EnglishName(*language_) + ", which the \"Language:\" line names, is "
                                                  "written left to right: write LTR");
                else if (value == "LTR" && language_ && language_->rightToLeft)
                    AddNamed(at, "direction", "the direction entry keeps every dialog left to right, but " +
                                                  EnglishName(*language_) + ", which the \"Language:\" line names, is "
                                                  "written right to left: write RTL");
                break;
            case ProgramText::kText:
                // Ends the checks of this text, since an empty value would only bring further
                // findings about shortcuts and conversions.
                if (value.empty()) {
                    Add(at, "empty translation of " + Describe(t) + ": the program shows the text empty; write the "
                            "translation, or put \";\" before the entry to show the English text");
                    break;
                }
                CheckControlCharacters(t, value, at);
                CheckWords(value, at);
                // Holds only for messages whose English has exactly one string conversion; other
                // messages may use percent signs freely as far as this test goes.
                if (t.kind == 0 && HasSingleStringConversion(t.english.c_str()) &&
                    !HasSingleStringConversion(value.c_str()))
                    Add(at, "the translation of " + Describe(t) +
                                " must keep exactly one %s and no other % conversion (write %% for a percent sign)");
                CheckShortcut(t, value, at);
                break;
            }
        }
    }

    // One letter marked with & (&& is a plain ampersand), and that letter
    // marked by no other text of the dialog: Alt with it reaches one control.
    void CheckShortcut(const ProgramText& t, const std::string& value, int at)
    {
        // Findings about a mark's position come first and return, so a text gets at most one
        // finding from here. A translation with one mark is accepted even if the English has none.
        std::vector<size_t> marks = ShortcutMarks(value, leadBytes_);
        int english = CountShortcuts(t.english);
        for (size_t m : marks) {
            // In "Datei&" the mark is at 5 and the size is 6, so there is no letter behind it.
            // Returning here also guarantees that NoteShortcut finds a character after the mark.
            if (m + 1 >= value.size()) {
                AddNamed(at, "shortcut-end", "the translation of " + Describe(t) + " ends with &, which marks no "
                                             "letter: put & before the letter of the shortcut, write && for an ampersand");
                return;
            }
            if (value[m + 1] == ' ' || value[m + 1] == '\t') {
                AddNamed(at, "shortcut-blank", "the translation of " + Describe(t) + " has & before a blank, which "
                                               "makes the blank its shortcut: put & before a letter, write && for an "
                                               "ampersand");
                return;
            }
        }
        // An English "&Open" translated as "Öffnen" ends up here. Captions are left out of the
        // collection further down because they are no control that a shortcut could reach.
        if (english > 0 && marks.empty())
            AddNamed(at, "shortcut", "the translation of " + Describe(t) + " lost its keyboard shortcut: mark one "
                                     "letter with &");
        else if (marks.size() > 1)
            AddNamed(at, "shortcut", "the translation of " + Describe(t) + " has " + std::to_string(marks.size()) +
                                     " shortcut marks (&): keep one, write && for an ampersand");
        else if (marks.size() == 1 && t.role != rc::kCaption)
            NoteShortcut(t, value, marks[0], at);
    }

    // The shortcut's character as the system compares it: its own case aside.
    std::string ShortcutLetter(const std::string& value, size_t mark) const
    {
        // Decides whether the marked character takes one byte or two, so that a two-byte letter is
        // compared whole.
        bool two = mark + 2 < value.size() && IsDoubleByteChar(leadBytes_, value[mark + 1], value[mark + 2]);
        std::string bytes = value.substr(mark + 1, two ? 2 : 1), utf8;
        // If the code page is unknown or the bytes do not convert, the raw bytes serve as the
        // letter; equal bytes are still recognised as the same shortcut.
        if (codePage_ == 0 || !ToUtf8(bytes, codePage_, &utf8)) utf8 = bytes;
        return LowerUtf8(utf8);
    }

    // Stores the text's address, which stays valid because texts_ is not changed during the run.
    // Lists are kept per dialog, so the same letter in two dialogs does not clash.
    void NoteShortcut(const ProgramText& t, const std::string& value, size_t mark, int at)
    {
        shortcuts_[t.context][ShortcutLetter(value, mark)].push_back({&t, at});
    }

    // Two texts of one dialog marking the same letter, one of them translated.
    void AddSameShortcuts()
    {
        for (const ProgramText& t : texts_) {
            if (t.sort != ProgramText::kText || t.kind != 1 || t.role == rc::kCaption) continue;
            if (FindEntryLine(res_, t.key.c_str())) continue;  // noted with its translation
            std::vector<size_t> marks = ShortcutMarks(t.english, nullptr);
            if (marks.size() == 1) NoteShortcut(t, t.english, marks[0], 0);
        }
        for (auto& dialog : shortcuts_) {
            for (auto& letter : dialog.second) {
                const std::vector<Shortcut>& texts = letter.second;
                // Compares neighbours in the list rather than all pairs: three translated texts
                // with one letter give two findings, the second against the first and the third
                // against the second.
                for (size_t k = 1; k < texts.size(); ++k) {
                    const Shortcut& a = texts[k - 1];
                    const Shortcut& b = texts[k];
                    if (!a.line && !b.line) continue;  // the English's own
                    // The finding needs a line of the file, so the translated text of the pair
                    // carries it. If both are translated, the later one in the list does.
                    const Shortcut& at = b.line ? b : a;
                    const Shortcut& other = b.line ? a : b;
                    std::string message = "the translation of " + Describe(*at.text) + " marks the shortcut letter " +
                                          letter.first + ", as " + Describe(*other.text);
                    // A text still in English may get another letter when it is translated.
                    if (!other.line)
                        Add(at.line, message + ", still in English, does: Alt+" + letter.first +
                                         " reaches only one of them; mark another letter in one of the two",
                            Finding::kWarning);
                    else
                        AddNamed(at.line, "same-shortcut", message + " on line " + std::to_string(other.line) +
                                                               " does: Alt+" + letter.first + " reaches only one of "
                                                               "them; mark another letter");
                }
            }
        }
    }

    // \n, \r and \t stand for a line break, a carriage return and a tab:
    // in a text whose English has none they are mostly a path's backslash.
    void CheckControlCharacters(const ProgramText& t, const std::string& value, int at)
    {
        static const struct {
            char c;
            const char* escape;
            const char* shown;
        } controls[] = {{'\n', "\\n", "a line break"}, {'\r', "\\r", "a carriage return"}, {'\t', "\\t", "a tab"}};
        std::string escapes, shown;
        for (const auto& k : controls) {
            // A path written as C:\neu in the file arrives as "C:", a line break and "eu". If the
            // English text has the same control character, it is taken as intended.
            if (value.find(k.c) == std::string::npos || t.english.find(k.c) != std::string::npos) continue;
            // Both lists grow together, so the escapes and their descriptions appear in the same
            // order, such as "\n and \t" and "a line break and a tab".
            escapes += (escapes.empty() ? "" : " and ") + std::string(k.escape);
            shown += (shown.empty() ? "" : " and ") + std::string(k.shown);
        }
        if (!escapes.empty())
            Add(at, "the translation of " + Describe(t) + " holds " + escapes + ", which the program shows as " + shown +
                        ", where the English text has none: write \\\\ for a backslash (C:\\\\neu)",
                Finding::kWarning);
    }

    const std::string& bytes_;
    const std::vector<ProgramText>& texts_;
    const CheckOptions options_;
    LineMap lines_;
    // Key to the program's text, for telling whether a key is known and which buffer applies.
    std::map<std::string, const ProgramText*> known_;
    // Key to the first line that holds it, including malformed lines the program still finds.
    std::map<std::string, int> entries_;
    struct Commented {
        int line = 0;
        bool review = false;
        std::string note;
    };
    std::map<std::string, Commented> commented_;
    std::string previous_;  // the comment line before the current one
    const Language* language_ = nullptr;  // the one the Language: line names
    // The number of lines with unreadable words and the lowest of them, gathered by CheckWords for
    // AddNonsense.
    int nonsenseLines_ = 0, nonsenseLine_ = 0;
    std::string nonsenseWord_;
    std::set<int> utf8Lines_;  // lines with text pasted from UTF-8
    LanguageResources res_;
    // All three are offsets into the file's bytes, not into the processed text; npos in nulStop_
    // means that no NUL ended the body.
    size_t marker_ = 0, bodyEnd_ = 0, nulStop_ = std::string::npos;
    int codePage_ = 0;
    bool wholeUtf8_ = false, bom_ = false;
    BodyLines body_;
    // Null if the code page has no two-byte characters; test it before indexing.
    const bool* leadBytes_ = nullptr;
    struct Shortcut {
        const ProgramText* text;
        int line;  // 0: the text is shown in English
    };
    // The letter is stored in lowercase, so "&D" and "&d" meet in one list.
    std::map<std::string, std::map<std::string, std::vector<Shortcut>>> shortcuts_;  // dialog, letter
    std::vector<Finding> findings_;
};

}  // namespace

// Compared byte for byte at the start of a comment line, so "; Accept:" or ";accept:" there is not
// recognised.
const char kAcceptNote[] = "; accept:";

std::vector<Finding> CheckFile(const std::string& bytes, const std::vector<ProgramText>& texts,
                               const CheckOptions& options)
{
    // A new checker for each call, so nothing carries over from one file to the next.
    Checker checker(bytes, texts, options);
    return checker.Run();
}

}  // namespace lng
