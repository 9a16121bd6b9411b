"""Runs the bench cases side by side with their baselines in the bench's
Wine prefix and prints one line per case. Started by bench/run.sh, which
builds the programs, prepares the prefix, the server and the display."""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

import workload

PREFIX = os.environ["WINEPREFIX"]
DRIVE_C = os.path.join(PREFIX, "drive_c")
BENCH = os.path.join(DRIVE_C, "bench")
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll",
               "ole32.dll", "oleaut32.dll", "comctl32.dll", "comdlg32.dll", "shlwapi.dll",
               "version.dll", "msvcrt.dll", "winmm.dll"}
QUIET = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def unix(win_path):
    assert win_path[:3].upper() == "C:\\"
    return os.path.join(DRIVE_C, *win_path[3:].split("\\"))


def wine(*args, check=True):
    r = subprocess.run(["wine", *args], **QUIET)
    if check and r.returncode != 0:
        raise RuntimeError("wine %s: exit code %d" % (" ".join(args), r.returncode))
    return r.returncode


def reg_import(win_path):
    wine("reg", "import", win_path)


def reg_export(key, win_path):
    wine("reg", "export", key, win_path, "/y")


def export_registry(tag):
    """The whole registry as two export files, parsed."""
    keys = {}
    for hive in ("HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"):
        path = "C:\\bench\\%s-%s.reg" % (tag, hive)
        reg_export(hive, path)
        keys.update(workload.parse_reg(unix(path)))
    return keys


def file_set(roots):
    out = set()
    for root in roots:
        for dirpath, dirnames, filenames in os.walk(root):
            for n in dirnames + filenames:
                out.add(os.path.join(dirpath, n))
    return out


def remove_paths(paths):
    # Longest first: contents before their folders.
    for p in sorted(paths, key=len, reverse=True):
        if os.path.isdir(p) and not os.path.islink(p):
            shutil.rmtree(p, ignore_errors=True)
        elif os.path.lexists(p):
            os.remove(p)


# ---------------------------------------------------------------- timing

class Side:
    def __init__(self, label, argv, prepare=None, check=None):
        self.label, self.argv, self.prepare, self.check = label, argv, prepare, check
        self.times = []


def measure(sides, runs, warmup=1):
    """Runs the sides in turns, the order alternating from round to round,
    so that a change of machine load falls on all of them alike."""
    for r in range(warmup + runs):
        order = sides if r % 2 == 0 else list(reversed(sides))
        for s in order:
            if s.prepare:
                s.prepare()
            t0 = time.perf_counter()
            rc = subprocess.run(["wine", *s.argv], **QUIET).returncode
            t = time.perf_counter() - t0
            if rc != 0:
                raise RuntimeError("%s: exit code %d" % (s.label, rc))
            if s.check:
                s.check()
            if r >= warmup:
                s.times.append(t)
    return sides


def med(side):
    return statistics.median(side.times)


def spread(side):
    q = statistics.quantiles(side.times, n=4) if len(side.times) >= 4 else [min(side.times), 0, max(side.times)]
    return "median %.1f ms, quartiles %.1f-%.1f ms, %d runs" % (
        med(side) * 1000, q[0] * 1000, q[2] * 1000, len(side.times))


def verdict(case, ratio, budget, details):
    state = "ok" if ratio <= float(budget) else "OVER"
    print("%s: ratio %.2f (budget %s) [%s]" % (case, ratio, budget, state))
    for d in details:
        print("    " + d)
    sys.stdout.flush()
    return state == "ok"


# ---------------------------------------------------------------- cases

def case_size(exe):
    size = os.path.getsize(exe)
    budget = 96 * 1024
    out = subprocess.run(["i686-w64-mingw32-objdump", "-p", exe], capture_output=True, text=True).stdout
    dlls = re.findall(r"DLL Name: (\S+)", out)
    foreign = [d for d in dlls if d.lower() not in SYSTEM_DLLS]
    sections = re.findall(r"^\s*\d+\s+(\.\w+)\s+([0-9a-f]{8})", subprocess.run(
        ["i686-w64-mingw32-objdump", "-h", exe], capture_output=True, text=True).stdout, re.M)
    ok = verdict("size", size / budget, "1.00", [
        "%d bytes (%.1f KiB) of %d (96 KiB)" % (size, size / 1024, budget),
        "imports: %s" % ", ".join(dlls),
        "non-system imports: %s" % (", ".join(foreign) if foreign else "none"),
        "sections: %s" % ", ".join("%s %d" % (n, int(s, 16)) for n, s in sections)])
    return ok and not foreign


def case_startup(exe, baseline, imports, startcalls, runs):
    folder = os.path.join(BENCH, "start")
    remove_paths([folder])
    os.makedirs(folder)
    shutil.copy2(exe, folder)
    shutil.copy2(baseline, os.path.join(folder, "baseline.exe"))
    shutil.copy2(imports, os.path.join(folder, "imports.exe"))
    shutil.copy2(startcalls, os.path.join(folder, "startcalls.exe"))
    prog = Side("uninstall.exe /nothing", ["C:\\bench\\start\\uninstall.exe", "/nothing"])
    base = Side("baseline.exe", ["C:\\bench\\start\\baseline.exe"])
    imp = Side("imports.exe", ["C:\\bench\\start\\imports.exe"])
    calls = Side("startcalls.exe", ["C:\\bench\\start\\startcalls.exe"])
    measure([prog, base, imp, calls], runs, warmup=3)
    ratio = med(prog) / med(base)
    return verdict("startup", ratio, "1.2", [
        "uninstall.exe /nothing: " + spread(prog),
        "baseline (returns at once): " + spread(base),
        "same DLL imports, no work: " + spread(imp) + " (ratio %.2f to the baseline)" % (med(imp) / med(base)),
        "the same start-up calls alone (OLE, rich edit, icon, font): " + spread(calls) +
        " (ratio %.2f to the baseline)" % (med(calls) / med(base)),
        "the program's own share: ratio %.2f to the start-up calls alone" % (med(prog) / med(calls))])


class SetupState:
    """The state before and after a silent setup in one folder: registry
    files that write or undo the setup's keys, and the files it makes."""

    def __init__(self, exe, name):
        self.win = "C:\\bench\\" + name
        self.folder = unix(self.win)
        self.exe = exe
        self.roots = [os.path.join(DRIVE_C, "users"), os.path.join(DRIVE_C, "ProgramData")]

    def install_folder(self, extra=()):
        remove_paths([self.folder])
        os.makedirs(self.folder)
        shutil.copy2(self.exe, self.folder)
        for f in extra:
            shutil.copy2(f, self.folder)

    def discover(self, extra=()):
        self.install_folder(extra)
        before = export_registry("before")
        files0 = file_set(self.roots)
        wine(self.win + "\\uninstall.exe", "/setup", "/s")
        after = export_registry("after")
        self.made_files = file_set(self.roots) - files0
        setup, reset, self.summary, self.tops = workload.setup_reg_files(before, after)
        self.setup_reg = self.win + "-setup.reg"
        self.reset_reg = self.win + "-reset.reg"
        self.installed_reg = self.win + "-installed.reg"
        open(unix(self.setup_reg), "wb").write(setup)
        open(unix(self.reset_reg), "wb").write(reset)
        # Undo and write again in one import: the installed state from any state.
        open(unix(self.installed_reg), "wb").write(reset + setup[2:].split(
            "Windows Registry Editor Version 5.00\r\n".encode("utf-16-le"), 1)[1])
        self.reset(extra)

    def reset(self, extra=()):
        reg_import(self.reset_reg)
        remove_paths(self.made_files)
        self.install_folder(extra)

    def check_installed(self):
        for k in self.tops[:3]:
            if subprocess.run(["wine", "reg", "query", k], **QUIET).returncode != 0:
                raise RuntimeError("setup left no key %s" % k)


def case_setup(exe, baseline, runs):
    st = SetupState(exe, "setup")
    st.discover()
    shutil.copy2(baseline, os.path.join(BENCH, "bare.exe"))
    prog = Side("uninstall.exe /setup /s", [st.win + "\\uninstall.exe", "/setup", "/s"],
                prepare=st.reset, check=st.check_installed)
    base = Side("reg import", ["reg", "import", st.setup_reg], prepare=st.reset, check=st.check_installed)
    # The fixed costs of both sides, to tell the work itself from them.
    start = Side("uninstall.exe /nothing", [st.win + "\\uninstall.exe", "/nothing"])
    bare = Side("bare process", ["C:\\bench\\bare.exe"])
    measure([prog, base, start, bare], runs, warmup=1)
    st.reset()
    ratio = med(prog) / med(base)
    s = st.summary
    work, reg_work = med(prog) - med(start), med(base) - med(bare)
    return verdict("setup", ratio, "2", [
        "uninstall.exe /setup /s: " + spread(prog),
        "reg import of the same keys: " + spread(base),
        "setup wrote %d keys under %d new top keys, changed values in %d keys, made %d files/folders" % (
            s["new keys"], s["top keys"], s["changed keys"], len(st.made_files)),
        "beyond the start-up: setup %.1f ms (start-up %.1f ms), reg import %.1f ms (bare process %.1f ms), ratio %.2f" % (
            work * 1000, med(start) * 1000, reg_work * 1000, med(bare) * 1000, work / reg_work if reg_work > 0 else float("inf"))])


def case_uninstall(exe, baseline, runs):
    st = SetupState(exe, "uninst")
    st.discover()
    root = st.folder
    tree = os.path.join(BENCH, "tree")
    workload.write_tree(tree, exe)
    lists = {
        "folders first": list(n for n, _ in workload.tree_entries()),
        "contents first": list(n for n, _ in workload.contents_first()),
    }
    folders = {n for n, f in workload.tree_entries() if f}
    passes = {k: workload.count_passes(v, folders) for k, v in lists.items()}
    # The self-removal script is left to a stand-in interpreter that ends
    # at once: the bench measures the uninstall process itself, and a real
    # script would delete the next run's program copy.
    wine("reg", "add", "HKCU\\Environment", "/v", "COMSPEC", "/d", "C:\\bench\\nop.exe", "/f")
    shutil.copy2(baseline, os.path.join(BENCH, "nop.exe"))

    def restore(kind):
        def prepare():
            remove_paths([root])
            shutil.copytree(tree, root, symlinks=True)
            with open(os.path.join(root, "Uninstall.lst"), "wb") as f:
                f.write(workload.list_text(lists[kind]))
            for n in os.listdir(DRIVE_C + "/users"):
                b = os.path.join(DRIVE_C, "users", n, "AppData", "Local", "Temp", "Uninstall_Kvx.Bat")
                if os.path.exists(b):
                    os.remove(b)
            reg_import(st.installed_reg)
        return prepare

    def check_gone():
        left = [n for n in lists["contents first"] if os.path.lexists(os.path.join(root, *n.split("\\")))]
        if left:
            raise RuntimeError("uninstall left %d listed entries, e.g. %s" % (len(left), left[0]))

    def restore_plain():
        remove_paths([root])
        shutil.copytree(tree, root, symlinks=True)
        with open(os.path.join(root, "Uninstall.lst"), "wb") as f:
            f.write(workload.list_text(lists["contents first"]))

    def check_rd():
        if os.path.exists(root):
            raise RuntimeError("rd left the tree")

    cf = Side("contents first", [st.win + "\\uninstall.exe", "/s"], restore("contents first"), check_gone)
    ff = Side("folders first", [st.win + "\\uninstall.exe", "/s"], restore("folders first"), check_gone)
    rd = Side("rd /s /q", ["cmd", "/c", "rd", "/s", "/q", st.win], restore_plain, check_rd)
    try:
        measure([cf, ff, rd], runs, warmup=1)
    finally:
        wine("reg", "delete", "HKCU\\Environment", "/v", "COMSPEC", "/f", check=False)
        st.reset()
        remove_paths([tree])
    ratio = med(cf) / med(rd)
    n_files = sum(1 for _, f in workload.tree_entries() if not f)
    return verdict("uninstall", ratio, "3", [
        "%d files in %d folders, %d bytes each, plus the program and its list" % (
            n_files, len(folders), workload.FILE_BYTES),
        "contents first (%d passes): %s" % (passes["contents first"], spread(cf)),
        "folders first (%d passes): %s, ratio %.2f" % (passes["folders first"], spread(ff), med(ff) / med(rd)),
        "cmd /c rd /s /q of the same tree: " + spread(rd)])


def shown_dialog(win_exe, title_part, timeout=20):
    """Starts the setup without S, waits until its dialog is up on the
    display (its title and size unchanged for a second: the window exists
    before the dialog translates itself) and returns the X window's title
    and size; then ends that process."""
    p = subprocess.Popen(["wine", win_exe, "/setup"], **QUIET)
    seen, since, last = None, 0.0, ""
    try:
        end = time.time() + timeout
        while time.time() < end:
            x = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True,
                                  text=True, errors="replace")
            tree = x.stdout
            last = x.stderr.strip()[:200] or last
            found = None
            for line in tree.splitlines():
                m = re.search(r'"(.*)": \("uninstall.exe" "uninstall.exe"\)\s+(\d+)x(\d+)', line)
                if m and title_part in m.group(1):
                    found = (m.group(1), int(m.group(2)), int(m.group(3)))
                if "uninstall.exe" in line:
                    last = line.strip()
            if p.poll() is not None and not found:
                raise RuntimeError("%s /setup ended (exit code %s) without its dialog" % (win_exe, p.returncode))
            if found != seen:
                seen, since = found, time.time()
            elif found and time.time() - since >= 1.0:
                return found
            time.sleep(0.1)
        raise RuntimeError("no setup dialog appeared for %s (last window: %s)" % (win_exe, last))
    finally:
        p.kill()
        p.wait()


def case_language(exe, rc, runs):
    data, real = workload.make_language_file(rc)
    lng_file = os.path.join(BENCH, "uninstall.lng")
    open(lng_file, "wb").write(data)
    with_lng = SetupState(exe, "lng")
    without = SetupState(exe, "nolng")
    # The file is taken and the dialog translated and rescaled: seen on
    # screen. Shown before any silent setup of the session: the first
    # interactive setup after silent ones may end at once (seen under Wine).
    with_lng.install_folder([lng_file])
    without.install_folder()
    title, w1, h1 = shown_dialog(with_lng.win + "\\uninstall.exe", "Quonzel Setup")
    english, w0, h0 = shown_dialog(without.win + "\\uninstall.exe", "Quonzel Setup")
    if title == english or (w1, h1) == (w0, h0):
        raise RuntimeError("the language file changed nothing: %r %dx%d" % (title, w1, h1))
    with_lng.discover([lng_file])
    without.discover()
    a = Side("with uninstall.lng", [with_lng.win + "\\uninstall.exe", "/setup", "/s"],
             lambda: with_lng.reset([lng_file]), with_lng.check_installed)
    b = Side("without", [without.win + "\\uninstall.exe", "/setup", "/s"],
             without.reset, without.check_installed)
    c = Side("with, start-up only", [with_lng.win + "\\uninstall.exe", "/nothing"])
    d = Side("without, start-up only", [without.win + "\\uninstall.exe", "/nothing"])
    measure([a, b], runs, warmup=1)
    measure([c, d], runs, warmup=2)
    with_lng.reset([lng_file])
    without.reset()
    ratio = med(a) / med(b)
    return verdict("language", ratio, "1.1", [
        "uninstall.lng: %d bytes, %d entries, %d of them the program's texts and the setup dialog's scale" % (
            len(data), data.count(b'="'), real),
        "setup dialog with the file: %r %dx%d, without: %r %dx%d" % (title, w1, h1, english, w0, h0),
        "/setup /s with the file: " + spread(a),
        "/setup /s without: " + spread(b),
        "start-up only (/nothing): with %.1f ms, without %.1f ms, ratio %.2f" % (
            med(c) * 1000, med(d) * 1000, med(c) / med(d))])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--baseline", required=True)
    ap.add_argument("--imports", required=True)
    ap.add_argument("--startcalls", required=True)
    ap.add_argument("--rc", required=True)
    ap.add_argument("--runs", type=float, default=1.0, help="scale of the number of runs")
    ap.add_argument("cases", nargs="*", default=["size", "startup", "setup", "uninstall", "language"])
    a = ap.parse_args()
    n = lambda base: max(3, int(round(base * a.runs)))
    os.makedirs(BENCH, exist_ok=True)
    ok = True
    for case in a.cases:
        try:
            if case == "size":
                ok &= case_size(a.exe)
            elif case == "startup":
                ok &= case_startup(a.exe, a.baseline, a.imports, a.startcalls, n(41))
            elif case == "setup":
                ok &= case_setup(a.exe, a.baseline, n(15))
            elif case == "uninstall":
                ok &= case_uninstall(a.exe, a.baseline, n(5))
            elif case == "language":
                ok &= case_language(a.exe, a.rc, n(21))
            else:
                raise RuntimeError("no such case")
        except Exception as e:  # one broken case must not hide the others
            print("%s: FAILED (%s)" % (case, e))
            sys.stdout.flush()
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
