#!/usr/bin/env python3
"""Compares registry exports ("wine regedit /e", UTF-16) taken around the demo.

  regsnap.py takeover BEFORE AFTER [EXT ...]
      what setup did to the archive extensions: who owned each before and
      who owns it now; the EXTs named are reported also when they were kept.
  regsnap.py leftovers BEFORE AFTER
      "nothing left" when AFTER equals BEFORE but for what Wine changes by
      itself and what uninstall leaves by design; otherwise every
      difference, and exit status 1.

BEFORE and AFTER may each be several exports joined with a comma
(one per root). Key and value names compare without regard to case, as
Windows does; data compare exactly, type included.
"""
import re
import sys

PRODUCT_CLASSES = ("quonzel", "quonzel.zip")

# Changes Wine makes in the meantime on its own (devices, display, fonts,
# the shell's window and session state), never the program's.
WINE_OWN = [
    r"HKEY_LOCAL_MACHINE\\Hardware(\\|$)",
    r"HKEY_LOCAL_MACHINE\\System\\(?!CurrentControlSet\\Control\\Session Manager(\\|$))",
    r"HKEY_CURRENT_USER\\Software\\Wine(\\|$)",
    r"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer(\\|$)",
    r"HKEY_LOCAL_MACHINE\\Software\\(Wow6432Node\\)?Microsoft\\Windows NT\\CurrentVersion\\(Fonts|Perflib)(\\|$)",
]
WINE_OWN_RE = re.compile("|".join(WINE_OWN), re.IGNORECASE)

# What uninstall leaves by design: the handler-name keys under the shell's
# shared classes lose their value but stay.
SHARED_HANDLER_RE = re.compile(
    r"^HKEY_LOCAL_MACHINE\\Software\\Classes\\"
    r"(\*\\shellex\\ContextMenuHandlers|Folder\\shellex\\ContextMenuHandlers|Folder\\shellex\\DragDropHandlers"
    r"|Drive\\shellex\\DragDropHandlers|Directory\\shellex\\ContextMenuHandlers|Directory\\shellex\\DragDropHandlers)"
    r"\\(Quonzel|Quonzel32)$",
    re.IGNORECASE)


def read_export(path):
    """{lower key: (key, {lower name: (name, data)})} of one export."""
    with open(path, "rb") as f:
        raw = f.read()
    text = raw.decode("utf-16") if raw[:2] in (b"\xff\xfe", b"\xfe\xff") else raw.decode("utf-8", "replace")
    keys = {}
    values = None
    pending = ""
    for line in text.splitlines():
        if pending:
            line = pending + line.strip()
            pending = ""
        if line.endswith("\\") and not line.startswith("["):
            pending = line[:-1]
            continue
        if line.startswith("[") and line.endswith("]"):
            name = line[1:-1]
            values = keys.setdefault(name.lower(), (name, {}))[1]
        elif values is not None and (line.startswith('"') or line.startswith("@=")):
            name, data = split_value(line)
            values[name.lower()] = (name, data)
    return keys


def split_value(line):
    """'"name"=data' or '@=data' into the name (unescaped) and the data text."""
    if line.startswith("@="):
        return "", line[2:]
    i, name = 1, []
    while i < len(line) and line[i] != '"':
        if line[i] == "\\" and i + 1 < len(line):
            i += 1
        name.append(line[i])
        i += 1
    return "".join(name), line[i + 2:]


# The 32-bit classes show twice in a 64-bit export: under Classes\Wow6432Node
# and under this link to it.
CLASSES_LINK = "hkey_local_machine\\software\\wow6432node\\classes"


def read_exports(paths):
    keys = {}
    for path in paths.split(","):
        keys.update(read_export(path))
    return {k: v for k, v in keys.items() if not (k + "\\").startswith(CLASSES_LINK + "\\")}


def short(key):
    """HKCR for the classes, HKLM and HKCU for the rest."""
    key = re.sub(r"^HKEY_LOCAL_MACHINE\\Software\\Classes\\Wow6432Node\\",
                 r"HKCR(32-bit)\\", key, flags=re.IGNORECASE)
    key = re.sub(r"^HKEY_LOCAL_MACHINE\\Software\\Classes\\", r"HKCR\\", key, flags=re.IGNORECASE)
    return key.replace("HKEY_LOCAL_MACHINE", "HKLM").replace("HKEY_CURRENT_USER", "HKCU")


def display(name):
    return "@" if name == "" else '"%s"' % name


def differences(before, after):
    """Lines '- key', '+ key', '- key value=data', '+ ...', '~ ...'."""
    out = []
    for lk in sorted(set(before) | set(after)):
        b, a = before.get(lk), after.get(lk)
        key = (a or b)[0]
        if b is None:
            out.append(("+", key, None, None, None))
        elif a is None:
            out.append(("-", key, None, None, None))
        bv, av = (b or (key, {}))[1], (a or (key, {}))[1]
        for ln in sorted(set(bv) | set(av)):
            old, new = bv.get(ln), av.get(ln)
            if old and new and old[1] == new[1]:
                continue
            name = (new or old)[0]
            out.append(("~" if old and new else "+" if new else "-", key, name,
                        old[1] if old else None, new[1] if new else None))
    return out


def by_design(diff, after):
    """An added key without values that only holds handler-name keys."""
    sign, key, name, _, _ = diff
    if sign != "+" or name is not None or not SHARED_HANDLER_RE.match(key):
        return False
    return not after[key.lower()][1]


def leftovers(before_paths, after_paths):
    before, after = read_exports(before_paths), read_exports(after_paths)
    wine = kept = 0
    found = []
    for d in differences(before, after):
        if WINE_OWN_RE.match(d[1]):
            wine += 1
        elif by_design(d, after):
            kept += 1
        else:
            found.append(d)
    notes = "%d keys left by design (handler-name keys without values), %d changes Wine made on its own" % (
        kept, wine)
    if not found:
        print("nothing left (%s)" % notes)
        return 0
    print("%d differences from the registry before setup (%s):" % (len(found), notes))
    for sign, key, name, old, new in found:
        if name is None:
            print("  %s %s" % (sign, short(key)) + ("  (key added)" if sign == "+" else "  (key lost)"))
        elif sign == "~":
            print("  ~ %s %s: %s -> %s" % (short(key), display(name), old, new))
        else:
            print("  %s %s %s=%s" % (sign, short(key), display(name), new if sign == "+" else old))
    return 1


EXT_RE = re.compile(r"^HKEY_LOCAL_MACHINE\\Software\\Classes\\(\.[^\\]+)$", re.IGNORECASE)


def extension_state(keys, ext):
    """'OtherArc.Zip, New menu' or 'none' for one extension."""
    entry = keys.get(("HKEY_LOCAL_MACHINE\\Software\\Classes\\" + ext).lower())
    if entry is None:
        return "none"
    owner = entry[1].get("")
    owner = owner[1].strip('"') if owner and owner[1] != '""' else "none"
    shellnew = keys.get(("HKEY_LOCAL_MACHINE\\Software\\Classes\\%s\\ShellNew" % ext).lower())
    return owner + (", New menu" if shellnew and shellnew[1] else "")


def collapse(exts):
    """'.k00 ... .k29' for a run of volume extensions, the rest as they are."""
    volumes = [e for e in exts if re.match(r"^\.k\d\d$", e, re.IGNORECASE)]
    rest = [e for e in exts if e not in volumes]
    if len(volumes) > 2:
        rest.append("%s ... %s (%d)" % (volumes[0], volumes[-1], len(volumes)))
    else:
        rest += volumes
    return " ".join(rest)


def takeover(before_paths, after_paths, named):
    before, after = read_exports(before_paths), read_exports(after_paths)
    exts = set()
    for keys in (before, after):
        for k, (key, _) in keys.items():
            m = EXT_RE.match(key)
            if m:
                exts.add(m.group(1).lower())
    rows = {}
    for ext in sorted(exts):
        old, new = extension_state(before, ext), extension_state(after, ext)
        if old != new:
            rows.setdefault((old, new), []).append(ext)
        elif ext in named:
            rows.setdefault((old, "unchanged"), []).append(ext)
    print("  %-24s %-24s %s" % ("owner before", "owner after setup", "extensions"))
    for (old, new), group in sorted(rows.items(), key=lambda r: (r[0][0] == "none", r[1][0])):
        print("  %-24s %-24s %s" % (old, new, collapse(group)))
    owned = sum(1 for e in exts if extension_state(after, e).split(",")[0].lower() in PRODUCT_CLASSES)
    if owned == 0:
        print("regsnap: setup took over no extension", file=sys.stderr)
        return 1
    return 0


def main(argv):
    if len(argv) >= 3 and argv[0] == "leftovers":
        return leftovers(argv[1], argv[2])
    if len(argv) >= 3 and argv[0] == "takeover":
        return takeover(argv[1], argv[2], {e.lower() for e in argv[3:]})
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
