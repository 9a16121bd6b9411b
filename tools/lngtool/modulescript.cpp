/*
 * Splices translations into the text of the program's resource scripts. WriteModuleScript loads
 * the language file's bytes into a LanguageResources, and one ModuleWriter then renders each root
 * source in turn. Render copies a source verbatim except for the spans its edits and includes
 * name, and calls itself for an included source that has resources, whose text then takes the
 * place of the directive. An RTL dialog may follow at the end. A translation that does not convert
 * stops the whole run with an error text and, where its entry is found, a line number.
 */
#include "tools/lngtool/modulescript.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "lang/dialogscale.h"
#include "lang/langbody.h"
#include "lang/memsource.h"
#include "tools/lngtool/codepage.h"
#include "tools/lngtool/lnglines.h"

namespace lng {

namespace {

class ModuleWriter {
public:
    ModuleWriter(const rc::Script& script, const LanguageResources& res, const BodyLines& lines, int codePage,
                 std::string* error, int* errorLine)
        : s_(script), res_(res), lines_(lines), codePage_(codePage), error_(error), errorLine_(errorLine)
    {
    }

    // Appends to *out and sets *error on false, when *out may already hold earlier text. The
    // replacements are gathered first and applied in one pass, since their offsets refer to the
    // untouched src.content.
    bool Render(int index, std::string* out)
    {
        const rc::Source& src = s_.sources[(size_t)index];
        struct Change {
            size_t begin, end;
            std::string text;
        };
        std::vector<Change> changes;
        for (const rc::Edit& e : src.edits) {
            Change c{e.begin, e.end, std::string()};
            switch (e.what) {
            case rc::Edit::kText: {
                const rc::Text& t = s_.texts[(size_t)e.text];
                std::vector<char> buffer(t.kind == 0 ? kMessageBuffer : kDialogTextBuffer);
                TranslateWith(res_, buffer.data(), buffer.size(), t.text.c_str(),
                              t.context.empty() ? nullptr : t.context.c_str(), t.kind);
                std::string utf8;
                if (!ToUtf8(buffer.data(), codePage_, &utf8)) {
                    // The translator's line, not the script's, is where to mend it.
                    const char* line = FindEntryLine(res_, KeyOf(t.text, t.context, t.kind).c_str());
                    if (line && errorLine_) *errorLine_ = lines_.LineOf((size_t)(line - res_.Text));
                    *error_ = "the translation of \"" + EscapeForFile(t.text) + "\" (" + t.where +
                              ") is not text of code page " + std::to_string(codePage_);
                    return false;
                }
                c.text = rc::EncodeLiteral(utf8);
                break;
            }
            case rc::Edit::kWidth:
            case rc::Edit::kHeight: {
                int w = 100, h = 100;
                // The continue skips the push_back below, so a dialog without a usable scale keeps
                // its numbers as the script spells them.
                if (!ScaleOf(e.dialog, &w, &h)) continue;
                long v = strtol(src.content.substr(e.begin, e.end - e.begin).c_str(), nullptr, 0);
                c.text = std::to_string(ScaleLength((int)v, e.what == rc::Edit::kWidth ? w : h));
                break;
            }
            case rc::Edit::kDrop:
                // Keep the line count, so that windres names the script's own lines.
                for (size_t k = e.begin; k < e.end; ++k)
                    if (src.content[k] == '\n') c.text += '\n';
                break;
            }
            changes.push_back(c);
        }
        for (const rc::Source::Include& inc : src.includes) {
            // An include without resources makes no change, so its directive is copied as it
            // stands.
            if (!s_.sources[(size_t)inc.source].hasResources) continue;
            std::string inner;
            if (!Render(inc.source, &inner)) return false;
            changes.push_back({inc.begin, inc.end, inner});
        }
        std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.begin < b.begin; });
        size_t pos = 0;
        for (const Change& c : changes) {
            // A span that starts earlier wins over those within it: after a drop of 10 to 50, pos
            // is 50 and a text edit at 20 is passed over.
            if (c.begin < pos) continue;  // inside a change already made
            out->append(src.content, pos, c.begin - pos);
            out->append(c.text);
            pos = c.end;
        }
        out->append(src.content, pos, std::string::npos);
        return true;
    }

private:
    // The scale entry is looked up under an empty text with the dialog's name as context; false
    // means the value did not parse as a scale.
    bool ScaleOf(const std::string& dialog, int* w, int* h)
    {
        char value[kScaleBuffer];
        TranslateWith(res_, value, sizeof value, "", dialog.c_str(), 1);
        return ParseDialogScale(value, w, h);
    }

    // Held by reference: script, resources and line table must outlive the writer.
    const rc::Script& s_;
    const LanguageResources& res_;
    const BodyLines& lines_;
    int codePage_;
    std::string* error_;
    int* errorLine_;
};

}  // namespace

bool WriteModuleScript(const rc::Script& script, const std::string& lngBytes, int codePage, std::string* out,
                       std::string* error, int* errorLine)
{
    LanguageResources res;
    MemorySource source(lngBytes.data(), lngBytes.size());
    // Cleared before the first failure can occur, so that an error tied to no entry leaves 0.
    if (errorLine) *errorLine = 0;
    if (!LoadBodyFrom(res, source, LeadBytesOf(codePage))) {
        *error = "the language file has no marker the program would find";
        return false;
    }
    out->assign("/* Resources of a language module: the program's dialogs and strings with\n"
                "   the translations of a language file. Made by lngtool; edit the\n"
                "   language file, not this. */\n"
                "#pragma code_page(65001)\n");
    BodyLines lines(lngBytes, res);
    ModuleWriter writer(script, res, lines, codePage, error, errorLine);
    for (int root : script.roots) {
        if (!writer.Render(root, out)) return false;
        out->append("\n");
    }
    char direction[kDirectionBuffer];
    TranslateWith(res, direction, sizeof direction, "LTR", "LTR", 1);
    bool hasRtl = std::find(script.dialogs.begin(), script.dialogs.end(), "RTL") != script.dialogs.end();
    // A script that already has a dialog named RTL gets no second one.
    if (strcmp(direction, "RTL") == 0 && !hasRtl)
        out->append("/* The program lays out a module's dialogs right to left when it has this. */\n"
                    "RTL DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP\nBEGIN\nEND\n");
    return true;
}

}  // namespace lng
