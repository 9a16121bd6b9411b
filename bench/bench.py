"""Runs the bench cases side by side with their baselines in the bench's
Wine prefix and prints one line per case. Started by bench/run.sh, which
builds the programs, prepares the prefix, the server and the display."""
import argparse
import glob
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

import nsis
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


# The registry as it is stored, with both views: the 32-bit one is under
# Wow6432Node, and the peers write each key where the program's went.
def reg_import(win_path):
    wine("reg", "import", win_path, "/reg:64")


def reg_export(key, win_path):
    wine("reg", "export", key, win_path, "/y", "/reg:64")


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

# A word that is no switch runs nothing and ends with 1639 (a command line
# not understood), of which Wine's Unix exit status keeps the low byte.
NOTHING_EXIT = 1639 & 0xFF


class Side:
    def __init__(self, label, argv, prepare=None, check=None, memory=False, timed=True, exit_code=0):
        self.label, self.argv, self.prepare, self.check = label, argv, prepare, check
        self.memory, self.timed, self.exit_code = memory, timed, exit_code
        self.times = []
        self.peaks = []


def peak_kib(pid):
    """The peak resident size (VmHWM) of a running Wine process, in KiB."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run_side(s, memory=False):
    """One run: its time or, with memory, the peak working set of the
    process, read every 2 ms while it runs (`wine` becomes the Windows
    process itself); such a run is not timed, as the reading costs."""
    t0 = time.perf_counter()
    p = subprocess.Popen(["wine", *s.argv], **QUIET)
    peak = 0
    while memory and p.poll() is None:
        peak = max(peak, peak_kib(p.pid))
        time.sleep(0.002)
    rc = p.wait()
    return time.perf_counter() - t0, rc, peak


def measure(sides, runs, warmup=1):
    """Runs the sides in turns, the order alternating from round to round,
    so that a change of machine load falls on all of them alike; then one
    more run of each side that asks for its peak working set (a side that
    is not timed runs only then)."""
    for r in range(warmup + runs + 1):
        order = sides if r % 2 == 0 else list(reversed(sides))
        memory = r == warmup + runs
        for s in order:
            if (memory and not s.memory) or (not memory and not s.timed):
                continue
            if s.prepare:
                s.prepare()
            t, rc, peak = run_side(s, memory)
            if rc != s.exit_code:
                raise RuntimeError("%s: exit code %d" % (s.label, rc))
            if s.check:
                s.check()
            if memory:
                s.peaks.append(peak)
            elif r >= warmup:
                s.times.append(t)
    return sides


def med(side):
    return statistics.median(side.times)


def spread(side):
    if len(side.times) == 1:
        return "%.1f ms, 1 run" % (side.times[0] * 1000)
    q = statistics.quantiles(side.times, n=4) if len(side.times) >= 4 else [min(side.times), 0, max(side.times)]
    return "median %.1f ms, quartiles %.1f-%.1f ms, %d runs" % (
        med(side) * 1000, q[0] * 1000, q[2] * 1000, len(side.times))


def peak(side):
    return "peak working set %.1f MiB" % (max(side.peaks) / 1024.0) if side.peaks else "peak working set not read"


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
    budget = 136 * 1024
    out = subprocess.run(["i686-w64-mingw32-objdump", "-p", exe], capture_output=True, text=True).stdout
    dlls = re.findall(r"DLL Name: (\S+)", out)
    foreign = [d for d in dlls if d.lower() not in SYSTEM_DLLS]
    sections = re.findall(r"^\s*\d+\s+(\.\w+)\s+([0-9a-f]{8})", subprocess.run(
        ["i686-w64-mingw32-objdump", "-h", exe], capture_output=True, text=True).stdout, re.M)
    ok = verdict("size", size / budget, "1.00", [
        "%d bytes (%.1f KiB) of %d (136 KiB)" % (size, size / 1024, budget),
        "imports: %s" % ", ".join(dlls),
        "non-system imports: %s" % (", ".join(foreign) if foreign else "none"),
        "sections: %s" % ", ".join("%s %d" % (n, int(s, 16)) for n, s in sections)])
    return ok and not foreign


def case_startup(exe, baseline, peers, runs):
    folder = os.path.join(BENCH, "start")
    remove_paths([folder])
    os.makedirs(folder)
    shutil.copy2(exe, folder)
    shutil.copy2(baseline, os.path.join(folder, "baseline.exe"))
    shutil.copy2(nsis.empty_installer(peers), os.path.join(folder, "empty.exe"))
    prog = Side("uninstall.exe /nothing", ["C:\\bench\\start\\uninstall.exe", "/nothing"], exit_code=NOTHING_EXIT)
    wait = Side("uninstall.exe /wait", ["C:\\bench\\start\\uninstall.exe", "/wait"])
    empty = Side("empty NSIS installer", ["C:\\bench\\start\\empty.exe"])
    base = Side("baseline.exe", ["C:\\bench\\start\\baseline.exe"])
    measure([prog, wait, empty, base], runs, warmup=3)
    ratio = med(prog) / med(empty)
    waited = med(wait) - 2.0
    return verdict("startup", ratio, "1.0", [
        "uninstall.exe /nothing: " + spread(prog),
        "empty silent NSIS installer: " + spread(empty),
        "uninstall.exe /wait beyond its 2 s pause: %.1f ms (ratio %.2f to the empty installer)" % (
            waited * 1000, waited / med(empty)),
        "floor, a GUI program that returns at once: " + spread(base) + " (the program's ratio %.2f to it)" % (
            med(prog) / med(base)),
        "setup and uninstall: their start-up is inside their cases, against peers that start alike"])


class SetupState:
    """The state before and after a silent setup in one folder: registry
    files that write or undo the setup's keys, and the files it makes."""

    def __init__(self, exe, name):
        self.win = "C:\\bench\\" + name
        self.folder = unix(self.win)
        self.exe = exe
        self.roots = [os.path.join(DRIVE_C, "users"), os.path.join(DRIVE_C, "ProgramData"), self.folder]

    def install_folder(self, extra=()):
        remove_paths([self.folder])
        os.makedirs(self.folder)
        shutil.copy2(self.exe, self.folder)
        for f in extra:
            shutil.copy2(f, self.folder)

    def discover(self, extra=()):
        self.install_folder(extra)
        self.before = export_registry("before")
        files0 = file_set(self.roots)
        wine(self.win + "\\uninstall.exe", "/setup", "/s")
        self.after = export_registry("after")
        self.made_files = file_set(self.roots) - files0
        self.keep_made()
        setup, reset, self.summary, self.tops = workload.setup_reg_files(self.before, self.after)
        self.setup_reg = self.win + "-setup.reg"
        self.reset_reg = self.win + "-reset.reg"
        self.installed_reg = self.win + "-installed.reg"
        open(unix(self.setup_reg), "wb").write(setup)
        open(unix(self.reset_reg), "wb").write(reset)
        # Undo and write again in one import: the installed state from any state.
        open(unix(self.installed_reg), "wb").write(reset + setup[2:].split(
            "Windows Registry Editor Version 5.00\r\n".encode("utf-16-le"), 1)[1])
        self.reset(extra)

    def keep_made(self):
        """What setup made, kept aside for a peer: links read, files copied."""
        self.links, self.files, self.folders = [], [], []
        aside = self.folder + "-made"
        remove_paths([aside])
        os.makedirs(aside)
        for i, p in enumerate(sorted(self.made_files, key=len)):
            win = "C:\\" + os.path.relpath(p, DRIVE_C).replace("/", "\\")
            if os.path.isdir(p):
                self.folders.append(win)
            elif p.lower().endswith(".lnk"):
                self.links.append((win, nsis.read_link(p)))
            else:
                copy = os.path.join(aside, "%d-%s" % (i, os.path.basename(p)))
                shutil.copy2(p, copy)
                self.files.append((win, copy))

    def reset(self, extra=()):
        reg_import(self.reset_reg)
        remove_paths(self.made_files)
        self.install_folder(extra)

    def check_installed(self):
        for k in self.tops[:3]:
            if subprocess.run(["wine", "reg", "query", k, "/reg:64"], **QUIET).returncode != 0:
                raise RuntimeError("setup left no key %s" % k)


def same_writes(st, peer_win):
    """Runs the peer once from the state before setup: the registry
    differences between its result and the program's, and the files only
    one of them made."""
    st.reset()
    wine(peer_win)
    after = export_registry("peer")
    files = file_set(st.roots)
    st.reset()
    differ = []
    for k in sorted(set(after) | set(st.after)):
        if workload.NOISE.search(k):
            continue
        a, b = after.get(k), st.after.get(k)
        if a is None or b is None:
            differ.append("%s key %s" % ("only the program's" if a is None else "only the peer's", k))
        else:
            differ += ["%s: %s" % (k, v) for v in sorted(set(a.items()) ^ set(b.items()))]
    missing = [p for p in st.made_files if p not in files]
    return differ, missing


def case_setup(exe, peers, runs):
    st = SetupState(exe, "setup")
    st.discover()
    reg_lines = nsis.registry_lines(st.before, st.after, workload.registry_change)
    peer = nsis.setup_installer(peers, "setuppeer", reg_lines, st.folders, st.files, st.links, True)
    shutil.copy2(peer, os.path.join(BENCH, "setuppeer.exe"))
    peer_win = "C:\\bench\\setuppeer.exe"
    differ, missing = same_writes(st, peer_win)
    prog = Side("uninstall.exe /setup /s", [st.win + "\\uninstall.exe", "/setup", "/s"],
                prepare=st.reset, check=st.check_installed)
    base = Side("NSIS installer", [peer_win], prepare=st.reset, check=st.check_installed)
    measure([prog, base], runs, warmup=1)
    st.reset()
    ratio = med(prog) / med(base)
    s = st.summary
    values = sum(1 for l in reg_lines if l.startswith(("WriteReg", "DeleteReg")))
    return verdict("setup", ratio, "1.0", [
        "uninstall.exe /setup /s: " + spread(prog),
        "silent NSIS installer doing the same writes: " + spread(base),
        "the writes: %d registry values in %d keys under %d new top keys (%d changed keys), %d links, "
        "%d folders, %d files, the association-change notification" % (
            values, s["new keys"], s["top keys"], s["changed keys"], len(st.links), len(st.folders), len(st.files)),
        "the peer checked against the program's run: %d registry differences, %d files it did not make%s" % (
            len(differ), len(missing), "".join("\n        " + d[:160] for d in (differ + missing)[:8]))])


SIZES = [("1,000", 2), ("10,000", 20), ("100,000", 200)]  # files, top folders


# 10,000 files, both orders; 100,000 files; the peak working set.
UNINSTALL_BUDGET, LARGE_BUDGET, PEAK_BUDGET = "1.8", "1.6", "1.5"


def start_uninstall_state(exe, tag, baseline):
    """An installed state whose self-removal script is left to a stand-in
    interpreter that ends at once: the bench measures the uninstall process
    itself, and a real script would delete the next run's program copy."""
    st = SetupState(exe, tag)
    st.discover()
    wine("reg", "add", "HKCU\\Environment", "/v", "COMSPEC", "/d", "C:\\bench\\nop.exe", "/f")
    shutil.copy2(baseline, os.path.join(BENCH, "nop.exe"))
    return st


def end_uninstall_state(st):
    wine("reg", "delete", "HKCU\\Environment", "/v", "COMSPEC", "/f", check=False)
    st.reset()


def tree_restorer(st, tree, names, reference=None, also=()):
    """Before each run: the installed tree again (hard links, a fresh tree in
    a moment whatever its size), its list, its registry, the reference
    program beside the list; the paths in also removed."""
    root = st.folder

    def prepare():
        remove_paths([root, *also])
        shutil.copytree(tree, root, symlinks=True, copy_function=os.link)
        if reference:
            shutil.copy2(reference, root)
        with open(os.path.join(root, "Uninstall.lst"), "wb") as f:
            f.write(workload.list_text(names))
        for n in os.listdir(DRIVE_C + "/users"):
            for b in glob.glob(os.path.join(DRIVE_C, "users", n, "AppData", "Local", "Temp", "Uninstall_Kvx*.Bat")):
                os.remove(b)
        reg_import(st.installed_reg)
    return prepare


def gone_checker(st, names, log=None):
    """After each run: no listed entry left; with log, one line for each."""
    def check():
        left = [n for n in names if os.path.lexists(os.path.join(st.folder, *n.split("\\")))]
        if left:
            raise RuntimeError("uninstall left %d listed entries, e.g. %s" % (len(left), left[0]))
        if log:
            with open(log, "rb") as f:
                lines = f.read().split(b"\r\n")
            # Each line after its time of day ("13:02:21.702 removed: ...").
            removed = sum(1 for l in lines if l.split(b" ", 1)[-1].startswith(b"removed: "))
            if removed < len(names):
                raise RuntimeError("the log names %d removals of %d entries" % (removed, len(names)))
    return check


def installed_entry_key(st):
    """The installed-programs entry setup made, below HKLM as a 32-bit
    program names it."""
    for k in st.tops:
        m = re.match(r"HKEY_LOCAL_MACHINE\\Software\\(?:Wow6432Node\\)?"
                     r"(Microsoft\\Windows\\CurrentVersion\\Uninstall\\[^\\]+)$", k, re.I)
        if m:
            return "Software\\" + m.group(1)
    raise RuntimeError("setup made no installed-programs entry")


def peak_ratio(side, reference):
    """The side's peak working set over the reference's; 0 when one is not read."""
    if not side.peaks or not reference.peaks or not max(reference.peaks):
        return 0
    return max(side.peaks) / max(reference.peaks)


def checked_detail(label, prog, floor, checked):
    return ("%s files, checked floor (per file an open relative to its folder's kept handle, its real name read "
            "and compared, the delete disposition, the close): %s; the program's ratio to it %.2f, its own to the "
            "floor %.2f (what the check costs here)" % (label, spread(checked), med(prog) / med(checked),
                                                         med(checked) / med(floor)))


def per_thousand(side, entries, empty=None):
    """Milliseconds per 1,000 entries; with empty, of the time beyond that
    side's empty-list median."""
    return (med(side) - (med(empty) if empty else 0.0)) * 1e6 / entries


def case_uninstall(exe, baseline, floor, checked, notifying, peers, runs):
    st = start_uninstall_state(exe, "uninst", baseline)
    trees = {}

    def restore(tree, names, reference=None):
        return tree_restorer(st, tree, names, reference)

    def check_gone(names):
        return gone_checker(st, names)

    def beside(reference):
        return st.win + "\\" + os.path.basename(reference)

    details, ok = [], True
    results = {}
    try:
        entry_key = installed_entry_key(st)
        # The fixed cost of each side: the list of an installation without
        # files (the program and the list alone), run with the 1,000 files.
        empty_tree = os.path.join(BENCH, "tree-0")
        workload.write_tree(empty_tree, exe, 0)
        trees["empty"] = empty_tree
        empty_prog = Side("program, empty list", [st.win + "\\uninstall.exe", "/s"], restore(empty_tree, []),
                          check_gone([]))
        empty_floor = Side("floor, empty list", [beside(floor)], restore(empty_tree, [], floor), check_gone([]))
        for label, tops in SIZES:
            tree = os.path.join(BENCH, "tree-%d" % tops)
            workload.write_tree(tree, exe, tops)
            trees[label] = tree
            ff_names = [n for n, _ in workload.tree_entries(tops)]
            cf_entries = list(workload.contents_first(tops))
            cf_names = [n for n, _ in cf_entries]
            folders = {n for n, f in cf_entries if f}
            passes_cf = workload.count_passes(cf_names, folders)
            passes_ff = workload.count_passes(ff_names, folders)
            cf = Side("contents first", [st.win + "\\uninstall.exe", "/s"], restore(tree, cf_names),
                      check_gone(cf_names), memory=True)
            fl = Side("floor", [beside(floor)], restore(tree, cf_names, floor), check_gone(cf_names),
                      memory=True)
            sides = [cf, fl]
            n_runs = runs if tops <= 20 else max(1, runs // 5)
            if tops == 2:
                sides += [empty_prog, empty_floor]
            if tops >= 20:
                ck = Side("checked floor", [beside(checked)], restore(tree, cf_names, checked), check_gone(cf_names))
                sides.append(ck)
            if tops == 20:
                nf = Side("notifying floor", [beside(notifying), entry_key], restore(tree, cf_names, notifying),
                          check_gone(cf_names), memory=True, timed=False)
                sides.append(nf)
                ff = Side("folders first", [st.win + "\\uninstall.exe", "/s"], restore(tree, ff_names),
                          check_gone(cf_names))
                peer = nsis.uninstall_installer(peers, "uninstallpeer", st.win, cf_entries)
                shutil.copy2(peer, os.path.join(BENCH, "uninstallpeer.exe"))
                ns = Side("NSIS", ["C:\\bench\\uninstallpeer.exe"], restore(tree, cf_names), check_gone(cf_names))
                sides += [ff, ns]
            measure(sides, n_runs, warmup=1 if tops <= 20 else 0)
            remove_paths([tree])
            results[label] = (cf, fl, len(cf_names), passes_cf)
            details.append("%s files in %d folders (%d entries): contents first (%d passes) %s, %s; floor %s, %s; "
                           "ratio %.2f" % (label, len(folders), len(cf_names), passes_cf, spread(cf), peak(cf),
                                           spread(fl), peak(fl), med(cf) / med(fl)))
            if tops == 20:
                main_ratio = med(cf) / med(fl)
                ff_ratio = med(ff) / med(fl)
                details.append("10,000 files, folders first (%d passes): %s, ratio %.2f to the floor (budget %s)" % (
                    passes_ff, spread(ff), ff_ratio, UNINSTALL_BUDGET))
                details.append("10,000 files, NSIS with one Delete or RMDir per list line: %s; "
                               "the program's ratio to it %.2f" % (spread(ns), med(cf) / med(ns)))
                ok &= ff_ratio <= float(UNINSTALL_BUDGET)
                to_floor = peak_ratio(cf, fl)
                details.append("10,000 files, peak working set %.2f of the floor's (budget %s)" % (
                    to_floor, PEAK_BUDGET))
                ok &= 0 < to_floor <= float(PEAK_BUDGET)
                details.append(checked_detail(label, cf, fl, ck))
                details.append("10,000 files, notifying floor (the floor, its installed-programs entry deleted and "
                               "the shell's association-change notification, not timed): %s; the program's %.2f "
                               "of it" % (peak(nf), peak_ratio(cf, nf)))
            if tops > 20:
                big_ratio = med(cf) / med(fl)
                details.append("%s files: ratio %.2f to the floor (budget %s)" % (label, big_ratio, LARGE_BUDGET))
                ok &= big_ratio <= float(LARGE_BUDGET)
                details.append(checked_detail(label, cf, fl, ck))
    finally:
        end_uninstall_state(st)
        for t in trees.values():
            remove_paths([t])
    sizes = [results[l] for l, _ in SIZES]
    details.append("growth, time per 1,000 entries: " + ", ".join(
        "%s files %.0f ms (floor %.0f ms)" % (l, per_thousand(cf, n), per_thousand(fl, n))
        for (l, _), (cf, fl, n, _) in zip(SIZES, sizes)))
    details.append("empty list (the program and the list alone, the installed state restored each run): "
                   "the program %s; the floor %s" % (spread(empty_prog), spread(empty_floor)))
    marginal = [(per_thousand(cf, n, empty_prog), per_thousand(fl, n, empty_floor)) for cf, fl, n, _ in sizes]
    details.append("growth, marginal time per 1,000 entries (less the same side's empty-list median): " + ", ".join(
        "%s files %.0f ms (floor %.0f ms)" % (l, p, f) for (l, _), (p, f) in zip(SIZES, marginal)) +
        "; at %s files %.2f of that at %s (floor %.2f)" % (
            SIZES[-1][0], marginal[-1][0] / marginal[0][0], SIZES[0][0], marginal[-1][1] / marginal[0][1]))
    for (l0, _), (l1, _), a, b in zip(SIZES, SIZES[1:], sizes, sizes[1:]):
        details.append("from %s to %s files: %.1fx the entries, %.1fx the time (floor %.1fx), "
                       "passes %d and %d" % (l0, l1, b[2] / a[2], med(b[0]) / med(a[0]), med(b[1]) / med(a[1]),
                                             a[3], b[3]))
    return verdict("uninstall", main_ratio, UNINSTALL_BUDGET, details) and ok


def first_removal(st, exe, interactive_win, rm_double):
    """One interactive run of 100,000 files with the stand-in Restart
    Manager in the system folder, logging each registration as in the tests:
    (seconds from Yes to the first removal, seconds from there to the
    completion message)."""
    tree = os.path.join(BENCH, "tree-progress-100k")
    names = [n for n, _ in workload.contents_first(200)]
    system = os.path.join(DRIVE_C, "windows", "syswow64", "rstrtmgr.dll")
    saved = system + ".bench"
    folder = os.path.join(BENCH, "rmdouble")
    env = dict(os.environ, QZ_RMDOUBLE="C:\\bench\\rmdouble")
    try:
        workload.write_tree(tree, exe, 200)
        prepare = tree_restorer(st, tree, names)
        prepare()
        os.makedirs(folder, exist_ok=True)
        open(os.path.join(folder, "holders.txt"), "wb").close()
        shutil.move(system, saved)
        shutil.copy2(rm_double, system)
        first = st.win + "\\" + names[0]
        out = subprocess.run(["wine", interactive_win, st.win + "\\uninstall.exe", "/first", first],
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                             env=env)
        fields = out.stdout.split()
        if out.returncode != 0 or len(fields) != 3 or fields[1] != "1":
            raise RuntimeError("100,000 files: starter exit code %d, output %r" % (out.returncode, out.stdout))
        if any(os.path.lexists(os.path.join(st.folder, *n.split("\\"))) for n in names):
            raise RuntimeError("100,000 files: listed entries left")
        registered = sum(1 for l in open(os.path.join(folder, "calls.log"), "rb") if l.startswith(b"file "))
        total, gone = float(fields[0]) / 1000.0, float(fields[2]) / 1000.0
        return gone, total - gone, registered
    finally:
        if os.path.exists(saved):
            shutil.move(saved, system)
        remove_paths([tree, folder])


def case_progress(exe, baseline, interactive, rm_double, runs):
    """The interactive uninstall with its progress window against a silent
    run on the same 10,000-file tree, both timed by a Windows-side starter:
    from the answer to the confirmation (silent: from the start) to the end.
    Beside it, at 100,000 files with the stand-in Restart Manager, the time
    from Yes to the first removal against the removal's own."""
    st = SetupState(exe, "progress")
    st.discover()
    wine("reg", "add", "HKCU\\Environment", "/v", "COMSPEC", "/d", "C:\\bench\\nop.exe", "/f")
    shutil.copy2(baseline, os.path.join(BENCH, "nop.exe"))
    shutil.copy2(interactive, os.path.join(BENCH, "interactive.exe"))
    tree = os.path.join(BENCH, "tree-progress")
    names = [n for n, _ in workload.contents_first(20)]
    times = {"window": [], "silent": []}
    try:
        workload.write_tree(tree, exe, 20)
        prepare = tree_restorer(st, tree, names)
        program = st.win + "\\uninstall.exe"
        for r in range(1 + runs):
            for side in (["window", "silent"] if r % 2 == 0 else ["silent", "window"]):
                prepare()
                out = subprocess.run(["wine", "C:\\bench\\interactive.exe", program] +
                                     (["/s"] if side == "silent" else []),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True)
                fields = out.stdout.split()
                if out.returncode != 0 or len(fields) != 2:
                    raise RuntimeError("%s: starter exit code %d, output %r" % (side, out.returncode, out.stdout))
                if fields[1] != ("1" if side == "window" else "0"):
                    raise RuntimeError("%s: progress window %s" % (side, "not seen" if side == "window" else "seen"))
                if any(os.path.lexists(os.path.join(st.folder, *n.split("\\"))) for n in names):
                    raise RuntimeError("%s: listed entries left" % side)
                if r > 0:
                    times[side].append(float(fields[0]) / 1000.0)
        remove_paths([tree])
        before, removal, registered = first_removal(st, exe, "C:\\bench\\interactive.exe", rm_double)
    finally:
        wine("reg", "delete", "HKCU\\Environment", "/v", "COMSPEC", "/f", check=False)
        st.reset()
        remove_paths([tree])
    w, q = statistics.median(times["window"]), statistics.median(times["silent"])
    return verdict("progress", w / q, "1.05", [
        "10,000 files: with the progress window median %.1f ms, silent median %.1f ms, %d runs each" % (
            w * 1000, q * 1000, len(times["window"])),
        "100,000 files, the stand-in Restart Manager (tests/doubles/rstrtmgr.c, %d files registered and logged): "
        "from Yes to the first removal %.2f s, from there to the completion message %.2f s, 1 run; %.3f of the "
        "removal's time (goal 0.10)" % (registered, before, removal, before / removal)])


def case_log(exe, baseline, runs):
    """The 10,000-file uninstall with /log against the same run without."""
    st = start_uninstall_state(exe, "logged", baseline)
    tree = os.path.join(BENCH, "tree-log")
    log = os.path.join(BENCH, "uninstall.log")
    try:
        workload.write_tree(tree, exe, 20)
        names = [n for n, _ in workload.contents_first(20)]
        with_log = Side("with /log", [st.win + "\\uninstall.exe", "/s", "/log=C:\\bench\\uninstall.log"],
                        tree_restorer(st, tree, names, also=[log]), gone_checker(st, names, log))
        without = Side("without", [st.win + "\\uninstall.exe", "/s"], tree_restorer(st, tree, names),
                       gone_checker(st, names))
        measure([with_log, without], runs)
        size = os.path.getsize(log) if os.path.exists(log) else 0
    finally:
        end_uninstall_state(st)
        remove_paths([tree, log])
    ratio = med(with_log) / med(without)
    return verdict("log", ratio, "1.1", [
        "10,000 files: with /log %s; without %s" % (spread(with_log), spread(without)),
        "the log: %d KiB, one line per entry removed" % (size // 1024)])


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
    c = Side("with, start-up only", [with_lng.win + "\\uninstall.exe", "/nothing"], exit_code=NOTHING_EXIT)
    d = Side("without, start-up only", [without.win + "\\uninstall.exe", "/nothing"], exit_code=NOTHING_EXIT)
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
    ap.add_argument("--floor", required=True)
    ap.add_argument("--checked-floor", required=True, help="the removal that checks each entry, least done")
    ap.add_argument("--notifying-floor", required=True, help="the floor with the registry call and notification")
    ap.add_argument("--interactive", required=True, help="the starter that answers the confirmation")
    ap.add_argument("--rm-double", required=True, help="the stand-in Restart Manager of the tests")
    ap.add_argument("--peers", required=True, help="folder for the NSIS scripts and installers")
    ap.add_argument("--rc", required=True)
    ap.add_argument("--runs", type=float, default=1.0, help="scale of the number of runs")
    ap.add_argument("cases", nargs="*", default=["size", "startup", "setup", "uninstall", "progress", "log", "language"])
    a = ap.parse_args()
    n = lambda base: max(3, int(round(base * a.runs)))
    os.makedirs(BENCH, exist_ok=True)
    os.makedirs(a.peers, exist_ok=True)
    ok = True
    for case in a.cases:
        try:
            if case == "size":
                ok &= case_size(a.exe)
            elif case == "startup":
                ok &= case_startup(a.exe, a.baseline, a.peers, n(31))
            elif case == "setup":
                ok &= case_setup(a.exe, a.peers, n(15))
            elif case == "uninstall":
                ok &= case_uninstall(a.exe, a.baseline, a.floor, a.checked_floor, a.notifying_floor, a.peers, n(5))
            elif case == "progress":
                ok &= case_progress(a.exe, a.baseline, a.interactive, a.rm_double, n(5))
            elif case == "log":
                ok &= case_log(a.exe, a.baseline, n(5))
            elif case == "language":
                ok &= case_language(a.exe, a.rc, n(15))
            else:
                raise RuntimeError("no such case")
        except Exception as e:  # one broken case must not hide the others
            print("%s: FAILED (%s)" % (case, e))
            sys.stdout.flush()
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
