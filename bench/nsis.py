"""The NSIS peers of the bench: installer scripts written from what the
program really did in a first run (registry values, links, folders, files)
or from its list, built with Debian's makensis."""
import os
import struct
import subprocess

HEADER = """SilentInstall silent
RequestExecutionLevel user
OutFile "%s"
Section
"""
FOOTER = "SectionEnd\n"
ROOTS = {"HKEY_LOCAL_MACHINE": "HKLM", "HKEY_CURRENT_USER": "HKCU", "HKEY_CLASSES_ROOT": "HKCR",
         "HKEY_USERS": "HKU"}
ROOT_VALUES = {"HKLM": 0x80000002, "HKCU": 0x80000001, "HKCR": 0x80000000, "HKU": 0x80000003}


def quote(text):
    """A string as NSIS reads it back unchanged."""
    out = text.replace("$", "$$").replace('"', '$\\"').replace("\r", "$\\r").replace("\n", "$\\n") \
        .replace("\t", "$\\t")
    return '"%s"' % out


def build(script_text, folder, name):
    """Writes <name>.nsi into folder and builds <name>.exe there."""
    nsi = os.path.join(folder, name + ".nsi")
    exe = os.path.join(folder, name + ".exe")
    with open(nsi, "w", encoding="utf-8-sig") as f:
        f.write(script_text)
    r = subprocess.run(["makensis", "-V1", "-INPUTCHARSET", "UTF8", nsi], capture_output=True, text=True)
    if r.returncode != 0 or not os.path.exists(exe):
        raise RuntimeError("makensis %s: %s" % (nsi, (r.stdout + r.stderr)[-400:]))
    return exe


def empty_installer(folder):
    return build(HEADER % "empty.exe" + FOOTER, folder, "empty")


# ---------------------------------------------------------------- registry

def split_key(full):
    root, _, sub = full.partition("\\")
    return ROOTS[root.upper()], sub


def unescape_reg(s):
    out, i = [], 0
    while i < len(s):
        if s[i] == "\\" and i + 1 < len(s):
            out.append(s[i + 1])
            i += 2
        else:
            out.append(s[i])
            i += 1
    return "".join(out)


def hex_bytes(text):
    text = text.replace("\\\n", "").replace("\n", "").replace(" ", "")
    return bytes(int(b, 16) for b in text.split(",") if b)


def parse_value(line):
    """A `reg export` value line: (name, kind, data); name "" is the default."""
    if line.startswith("@="):
        name, rest = "", line[2:]
    else:
        i = 1
        while line[i] != '"':
            i += 2 if line[i] == "\\" else 1
        name, rest = unescape_reg(line[1:i]), line[i + 2:]
    if rest.startswith('"'):
        return name, "sz", unescape_reg(rest[1:-1])
    if rest.startswith("dword:"):
        return name, "dword", int(rest[6:], 16)
    if rest.startswith("hex:"):
        return name, "bin", hex_bytes(rest[4:])
    if rest.startswith("hex(2):"):
        return name, "expand", hex_bytes(rest[7:]).decode("utf-16-le").rstrip("\0")
    if rest.startswith("hex(7):"):
        return name, "multi", hex_bytes(rest[7:])
    raise RuntimeError("no NSIS writer for the value %r" % line[:80])


def write_value(root, sub, line):
    name, kind, data = parse_value(line)
    k, n = quote(sub), quote(name)
    if kind == "sz":
        return "WriteRegStr %s %s %s %s\n" % (root, k, n, quote(data))
    if kind == "expand":
        return "WriteRegExpandStr %s %s %s %s\n" % (root, k, n, quote(data))
    if kind == "dword":
        return "WriteRegDWORD %s %s %s 0x%08x\n" % (root, k, n, data)
    if kind == "bin":
        return "WriteRegBin %s %s %s %s\n" % (root, k, n, data.hex().upper())
    return "WriteRegMultiStr /REGEDIT5 %s %s %s %s\n" % (root, k, n, ",".join("%02x" % b for b in data))


def create_key(root, sub):
    # NSIS writes no key without a value; the System plug-in makes an empty one.
    return ("System::Call 'advapi32::RegCreateKeyExW(p %d, w %s, i 0, p 0, i 0, i 0x20106, p 0, *p .r0, p 0) i .r1'\n"
            "System::Call 'advapi32::RegCloseKey(p r0)'\n" % (ROOT_VALUES[root] - (1 << 32), quote(sub)))


def registry_lines(before, after, registry_change):
    """NSIS lines that bring the registry from before to after, in the
    order of the export (a key before its subkeys)."""
    tops, gone, changed = registry_change(before, after)
    lines = ["SetRegView 64\n"]
    for k in gone:
        root, sub = split_key(k)
        lines.append("DeleteRegKey %s %s\n" % (root, quote(sub)))
    for key, values in after.items():
        if not any(key == t or key.lower().startswith(t.lower() + "\\") for t in tops):
            continue
        root, sub = split_key(key)
        has_children = any(o.lower().startswith(key.lower() + "\\") for o in after)
        if not values and not has_children:
            lines.append(create_key(root, sub))
        for v in values.values():
            lines.append(write_value(root, sub, v))
    for key, names in changed.items():
        root, sub = split_key(key)
        for n in names:
            a, b = before[key].get(n), after[key].get(n)
            if a == b:
                continue
            if b is None:
                name = parse_value(a)[0]
                lines.append("DeleteRegValue %s %s %s\n" % (root, quote(sub), quote(name)))
            else:
                lines.append(write_value(root, sub, b))
    return lines


# ---------------------------------------------------------------- links

def read_link(path):
    """The parts of a shell link that NSIS's CreateShortCut sets."""
    data = open(path, "rb").read()
    flags, = struct.unpack_from("<I", data, 20)
    icon_index, show = struct.unpack_from("<iI", data, 56)
    pos = 76
    if flags & 0x1:
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    target = ""
    if flags & 0x2:
        size, = struct.unpack_from("<I", data, pos)
        base, = struct.unpack_from("<I", data, pos + 16)
        end = data.index(b"\0", pos + base)
        target = data[pos + base:end].decode("mbcs" if os.name == "nt" else "cp1252")
        pos += size
    unicode = flags & 0x80
    strings = {}
    for bit, key in ((0x4, "description"), (0x8, "relative"), (0x10, "workdir"), (0x20, "args"), (0x40, "icon")):
        if flags & bit:
            n, = struct.unpack_from("<H", data, pos)
            pos += 2
            width = 2 if unicode else 1
            raw = data[pos:pos + n * width]
            strings[key] = raw.decode("utf-16-le" if unicode else "cp1252").split("\0")[0]
            pos += n * width
    strings.update(target=target, icon_index=icon_index, show=show)
    return strings


def link_lines(link_path_win, link):
    show = {1: "SW_SHOWNORMAL", 3: "SW_SHOWMAXIMIZED", 7: "SW_SHOWMINIMIZED"}.get(link["show"], "SW_SHOWNORMAL")
    out = []
    if link.get("workdir"):
        out.append("SetOutPath %s\n" % quote(link["workdir"]))
    out.append("CreateShortCut %s %s %s %s %d %s \"\" %s\n" % (
        quote(link_path_win), quote(link["target"]), quote(link.get("args", "")), quote(link.get("icon", "")),
        link["icon_index"], show, quote(link.get("description", ""))))
    return out


# ---------------------------------------------------------------- the peers

def setup_installer(folder, name, reg_lines, folders_win, files, links, notify):
    """The installer doing the writes of one silent setup: reg_lines, the
    folders, files [(windows path, unix source)], links [(windows path,
    read_link result)] and the association-change notification."""
    body = list(reg_lines)
    for d in folders_win:
        body.append("CreateDirectory %s\n" % quote(d))
    for win, src in files:
        body.append("File %s %s\n" % (quote("/oname=" + win), quote(src)))
    for win, link in links:
        body += link_lines(win, link)
    if notify:
        body.append("System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'\n")
    return build(HEADER % (name + ".exe") + "".join(body) + FOOTER, folder, name)


def uninstall_installer(folder, name, install_win, entries):
    """One Delete or RMDir per list line, in list order; entries are
    (relative name, is_folder)."""
    body = []
    for rel, is_folder in entries:
        body.append("%s %s\n" % ("RMDir" if is_folder else "Delete", quote(install_win + "\\" + rel)))
    return build(HEADER % (name + ".exe") + "".join(body) + FOOTER, folder, name)
