"""Inputs of the bench cases: the large installation tree with its two
lists, the language file, and the registry files of the setup case."""
import os
import random
import re
import shutil
import zlib

SUBFOLDERS = 24          # per top folder: 20 tops give 20 + 20 * 24 = 500 folders
FILES_PER_FOLDER = 20    # 500 * 20 = 10,000 files
FILE_BYTES = 512


def tree_entries(tops):
    """Yields (relative name, is_folder) with every folder before its contents."""
    for t in range(tops):
        top = "data%03d" % t
        yield top, True
        for f in range(FILES_PER_FOLDER):
            yield "%s\\file%02d.dat" % (top, f), False
        for s in range(SUBFOLDERS):
            sub = "%s\\sub%02d" % (top, s)
            yield sub, True
            for f in range(FILES_PER_FOLDER):
                yield "%s\\file%02d.dat" % (sub, f), False


def contents_first(tops):
    """The same entries with every folder after everything inside it."""
    for t in range(tops):
        top = "data%03d" % t
        for s in range(SUBFOLDERS):
            sub = "%s\\sub%02d" % (top, s)
            for f in range(FILES_PER_FOLDER):
                yield "%s\\file%02d.dat" % (sub, f), False
            yield sub, True
        for f in range(FILES_PER_FOLDER):
            yield "%s\\file%02d.dat" % (top, f), False
        yield top, True


def count_passes(lines, folders):
    """Passes the uninstaller makes over the list: it removes what it can in
    list order and repeats until a pass removes nothing."""
    present = set(lines)
    children = {}
    for name in lines:
        if "\\" in name:
            children.setdefault(name.rsplit("\\", 1)[0], set()).add(name)
    passes = 0
    while True:
        passes += 1
        removed = 0
        for name in lines:
            if name not in present:
                continue
            if name in folders and children.get(name, set()) & present:
                continue
            present.discard(name)
            removed += 1
        if removed == 0:
            return passes


def write_tree(root, program, tops, extra_files=()):
    """The installation as its installer leaves it, without the list."""
    if os.path.exists(root):
        shutil.rmtree(root)
    os.makedirs(root)
    payload = bytes(range(256)) * (FILE_BYTES // 256)
    for name, is_folder in tree_entries(tops):
        path = os.path.join(root, *name.split("\\"))
        if is_folder:
            os.mkdir(path)
        else:
            with open(path, "wb") as f:
                f.write(payload)
    shutil.copy2(program, os.path.join(root, "uninstall.exe"))
    for f in extra_files:
        shutil.copy2(f, root)


def list_text(names):
    # The installer lists the program and the list itself too.
    return "".join(n + "\r\n" for n in list(names) + ["uninstall.exe", "Uninstall.lst"]).encode("ascii")


# ---------------------------------------------------------------- language file

def lng_key(kind, context, text):
    prefix = b"s" if kind == 0 else b"$"
    data = prefix + (context or b"") + text
    return "%08x" % (zlib.crc32(data) & 0xFFFFFFFF)


def rc_unquote(s):
    s = s.replace('""', '"')
    return s.replace("\\r", "\r").replace("\\n", "\n").replace("\\t", "\t")


def rc_texts(rc_path):
    """Texts the program shows: (kind, context, text) of the dialogs'
    captions and controls and of the string table."""
    src = open(rc_path, encoding="cp1252").read()
    out = []
    for m in re.finditer(r'^(\w+)\s+DIALOG(?:EX)?\b(.*?)^END', src, re.S | re.M):
        name, body = m.group(1), m.group(2)
        cap = re.search(r'^CAPTION\s+"((?:[^"]|"")*)"', body, re.M)
        if cap:
            out.append((1, name, rc_unquote(cap.group(1))))
        for c in re.finditer(r'^\s*(?:CONTROL|[A-Z]+TEXT|PUSHBUTTON|DEFPUSHBUTTON|GROUPBOX|CHECKBOX|AUTOCHECKBOX)\s+"((?:[^"]|"")*)"',
                             body, re.M):
            if c.group(1):
                out.append((1, name, rc_unquote(c.group(1))))
    st = re.search(r'^STRINGTABLE\b.*?^BEGIN(.*?)^END', src, re.S | re.M)
    if st:
        for s in re.finditer(r'^\s*\w+\s+"((?:[^"]|"")*)"', st.group(1), re.M):
            out.append((0, None, rc_unquote(s.group(1))))
    return out


def lng_escape(text):
    return (text.replace("\\", "\\\\").replace('"', '\\"').replace("\r", "\\r")
            .replace("\n", "\\n").replace("\t", "\\t"))


def make_language_file(rc_path, entries=2000, size=65536, scale="110*105"):
    """A language file of exactly `size` bytes with `entries` entries: every
    text of the program translated, the setup dialog rescaled, the rest
    filler entries of plausible length under keys the program never asks
    for. Returns (bytes, number of real translations)."""
    assert lng_key(1, b"DONEDLG", b"Done") == "adb98b19"
    rng = random.Random(20261221)
    lines = []
    used = set()
    for kind, ctx, text in rc_texts(rc_path):
        key = lng_key(kind, ctx.encode("cp1252") if ctx else None, text.encode("cp1252"))
        if key in used:
            continue
        used.add(key)
        # Longer than English, as translations tend to be, and in cp1252.
        lines.append('%s="%s"' % (key, lng_escape("\xdc " + text + " \xe4")))
    lines.append('%s="%s"' % (lng_key(1, b"SETUPDLG", b""), scale))
    real = len(lines)
    header = "; bench language file\r\n***messages** bench\r\n"
    words = ["Archiv", "Datei", "Ordner", "entpacken", "hinzuf\xfcgen", "Einstellungen",
             "Verkn\xfcpfung", "Men\xfc", "Kontext", "Pr\xfcfen", "Fehler", "Warnung"]
    fillers = entries - real
    fixed = len(header) + sum(len(l) + 2 for l in lines)
    # Each filler line: 8 + 2 + text + 1 + CR LF.
    per = (size - fixed) // fillers - 13
    extra = (size - fixed) - fillers * (per + 13)
    for i in range(fillers):
        while True:
            key = "%08x" % rng.getrandbits(32)
            if key not in used:
                break
        used.add(key)
        n = per + (1 if i < extra else 0)
        text = ""
        while len(text) < n:
            text += rng.choice(words) + " "
        lines.append('%s="%s"' % (key, text[:n]))
    rng.shuffle(lines)
    data = (header + "".join(l + "\r\n" for l in lines)).encode("cp1252")
    assert len(data) == size, len(data)
    return data, real


# ---------------------------------------------------------------- registry files

def parse_reg(path):
    """A `reg export` file: {key: {value name: value text}} in file order."""
    text = open(path, "rb").read().decode("utf-16")
    keys = {}
    cur = None
    pending = ""
    for line in text.splitlines():
        if pending:
            line = pending + "\n" + line
            pending = ""
        if cur is not None and line.endswith("\\") and not line.startswith("["):
            pending = line
            continue
        if line.startswith("[") and line.endswith("]"):
            cur = line[1:-1]
            keys.setdefault(cur, {})
            continue
        if cur is None or not line.strip():
            continue
        if line.startswith("@="):
            name = "@"
        else:
            i = 1
            while i < len(line):
                if line[i] == "\\":
                    i += 2
                    continue
                if line[i] == '"':
                    break
                i += 1
            name = line[:i + 1]
        keys[cur][name] = line
    return keys


# Wine's own bookkeeping that a run may change; not written by the program.
NOISE = re.compile(r"^HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Video\\|"
                   r"^HKEY_CURRENT_USER\\Software\\Wine\\|"
                   r"^HKEY_LOCAL_MACHINE\\Software\\(Wow6432Node\\)?Wine\\|"
                   r"^HKEY_CURRENT_USER\\Environment$", re.I)


def registry_change(before, after):
    """What a run changed: the topmost new keys, the keys that went, and
    the values that were added, changed or removed in keys that stayed."""
    new = sorted(k for k in after if k not in before and not NOISE.search(k))
    tops = []
    for k in new:
        if not any(k.lower().startswith(t.lower() + "\\") for t in tops):
            tops.append(k)
    gone = sorted(k for k in before if k not in after and not NOISE.search(k))
    changed = {}
    for k in after:
        if k in before and not NOISE.search(k) and before[k] != after[k]:
            changed[k] = sorted(set(before[k]) | set(after[k]))
    return tops, gone, changed


def reg_file(sections):
    body = "Windows Registry Editor Version 5.00\r\n\r\n"
    for header, lines in sections:
        body += "[%s]\r\n" % header
        for l in lines:
            body += l.replace("\n", "\r\n") + "\r\n"
        body += "\r\n"
    return b"\xff\xfe" + body.encode("utf-16-le")


def setup_reg_files(before, after):
    """(setup.reg, reset.reg): the first writes what the run wrote, the
    second puts the state before the run back."""
    tops, gone, changed = registry_change(before, after)
    setup, reset = [], []
    for t in tops:
        reset.append(("-" + t, []))
        for k in after:
            if k == t or k.lower().startswith(t.lower() + "\\"):
                setup.append((k, list(after[k].values())))
    for k in gone:
        reset.append((k, list(before[k].values())))
        setup.append(("-" + k, []))
    for k, names in changed.items():
        set_lines, reset_lines = [], []
        for n in names:
            a, b = before[k].get(n), after[k].get(n)
            if a == b:
                continue
            set_lines.append(b if b is not None else n + "=-")
            reset_lines.append(a if a is not None else n + "=-")
        setup.append((k, set_lines))
        reset.append((k, reset_lines))
    summary = {"new keys": sum(len(v) for v in [[k for k in after if any(
        k == t or k.lower().startswith(t.lower() + "\\") for t in tops)]]),
        "top keys": len(tops), "changed keys": len(changed), "removed keys": len(gone)}
    return reg_file(setup), reg_file(reset), summary, tops
