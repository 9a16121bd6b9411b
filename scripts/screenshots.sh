#!/usr/bin/env bash
# Pictures of the setup run's three dialogs as a user sees them, taken on a
# private X display in a private Wine prefix:
#   docs/screenshots/setup.png         the setup dialog on a first setup
#   docs/screenshots/contextitems.png  "Context menu items..." opened from it
#   docs/screenshots/done.png          the completion dialog after OK
#   docs/screenshots/inuse.png         the uninstall's question about eight programs holding files
#   docs/screenshots/progress.png      the uninstall's progress window
#   docs/screenshots/removed.png       the uninstall's completion message
# The dialogs are driven with the keyboard (the dialogs' own accelerators).
#   scripts/screenshots.sh
#   QZ_BUILD  build folder (default: build/ of this tree)
#   QZ_ARCH   win64 (default) or win32
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZ_BUILD:-$root/build}
arch=${QZ_ARCH:-win64}
shots=$root/docs/screenshots
prefixes=${QZ_PREFIXES:-${TMPDIR:-/tmp}/quonzel-prefixes}

say() { echo "screenshots: $*"; }
die() { echo "screenshots: $*" >&2; exit 1; }

for tool in wine wineserver Xvfb xdotool xwininfo import; do
  command -v "$tool" >/dev/null || die "$tool is missing"
done
cmake --build "$build" --target uninstall recorder desktopready >/dev/null 2>&1 || say "warning: could not rebuild"
program=$build/uninstall.exe
recorder=$build/tests/doubles/recorder.exe
desktopready=$build/tests/doubles/desktopready.exe
[ -f "$program" ] && [ -f "$recorder" ] && [ -f "$desktopready" ] || die "no $program, $recorder or $desktopready (build first)"

"$root/tests/make-prefix.sh" "$prefixes/$arch" "$arch" || die "cannot boot a Wine prefix"
work=$(mktemp -d "${TMPDIR:-/tmp}/qz-shots.XXXXXX")
. "$root/scripts/wine-session.sh"
wine_prefix "$work/prefix" "$arch"
"$root/tests/copy-prefix.sh" "$prefixes/$arch" "$WINEPREFIX" || die "cannot copy the Wine prefix"

. "$root/scripts/xvfb.sh"
start_xvfb
cleanup() {
  stop_wine
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

start_wine "$desktopready" "$work/desktop.log" || die "Wine's desktop process did not come up"

# The installation as the installer leaves it.
install="$WINEPREFIX/drive_c/Program Files/Quonzel"
mkdir -p "$install"
cp "$program" "$install/uninstall.exe"
cp "$recorder" "$install/Quonzel.exe"

# Waits for a visible window with exactly this title; prints its id.
wait_window() {
  local pattern="^$1\$" id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.05
  done
  return 1
}
# Waits until no visible window has this title.
wait_gone() {
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  return 1
}
shoot() {
  sleep 0.5  # let the dialog finish painting
  "$root/scripts/screenshot.sh" "$DISPLAY" "$shots/$1" "$2" || die "no picture of \"$2\""
  say "wrote docs/screenshots/$1"
}
key() { xdotool key --delay 50 "$@"; sleep 0.3; }

mkdir -p "$shots"
(cd "$install" && wine uninstall.exe /setup </dev/null >"$work/wine.log" 2>&1) &
run=$!
wait_window "Quonzel Setup" >/dev/null || die "the setup dialog did not appear"
# No pointer over a control: it would show it highlighted.
xdotool mousemove 2 2 sleep 0.1 mousemove 0 0
shoot setup.png "Quonzel Setup"

key alt+c
wait_window "Context menu items" >/dev/null || die "the context menu items dialog did not appear"
shoot contextitems.png "Context menu items"
key Escape
wait_gone "Context menu items" || die "the context menu items dialog did not close"

# No program group (nothing to open after the run), then OK.
key alt+p
key Return
wait_window "Quonzel Setup" >/dev/null
sleep 1
shoot done.png "Quonzel Setup"
key Return
wait "$run"
say "done"

# The uninstall as a person sees it. Eight programs holding listed files
# are reported by the stand-in Restart Manager of the tests (Wine's is
# stubs), so the question about them comes up; then the progress window
# over a large list, which stays up for seconds, and the completion message.
doubles=$build/tests/doubles
cmake --build "$build" --target rstrtmgr_double holder >/dev/null 2>&1 || say "warning: could not rebuild the stand-ins"
system=$WINEPREFIX/drive_c/windows/system32
[ "$arch" = win64 ] && system=$WINEPREFIX/drive_c/windows/syswow64
rm -f "$system/rstrtmgr.dll"  # a hard link to the template's: replaced, not written through
cp "$doubles/rstrtmgr.dll" "$system/rstrtmgr.dll"
rmdir=$work/rm
mkdir -p "$rmdir"
rmdir_win=$(winepath -w "$rmdir" 2>/dev/null)
install_win='C:\Program Files\Quonzel'
python3 - "$install" <<'PY'
import os, sys
root = sys.argv[1]
names = []
for d in range(1000):
    folder = "data%03d" % d
    os.makedirs(os.path.join(root, folder), exist_ok=True)
    for f in range(20):
        open(os.path.join(root, folder, "f%02d.txt" % f), "wb").close()
        names.append(folder + "\\f%02d.txt" % f)
    names.append(folder)
held = ["kvxext.dll"] + ["held%d.dat" % i for i in range(1, 8)]
for name in held:
    open(os.path.join(root, name), "wb").close()
names += held + ["Quonzel.exe", "uninstall.exe", "Uninstall.lst"]
open(os.path.join(root, "Uninstall.lst"), "wb").write("".join(n + "\r\n" for n in names).encode())
PY
# One holder per file, each reported under a program's name.
holders=("kvxext.dll:Windows Explorer" "held1.dat:Quonzel" "held2.dat:OtherDisc Burner"
  "held3.dat:OtherArc Archive Manager with a rather long product name, version 12.4 (64-bit)"
  "held4.dat:Text Viewer" "held5.dat:Picture Viewer" "held6.dat:Console" "held7.dat:Mail")
: >"$rmdir/holders.txt"
for entry in "${holders[@]}"; do
  file=${entry%%:*} name=${entry#*:}
  log="$rmdir/holder-$file.log"
  wine "$doubles/holder.exe" "$install_win\\$file" "$(winepath -w "$log" 2>/dev/null)" </dev/null >>"$work/wine.log" 2>&1 &
  for _ in $(seq 200); do grep -q '^holds' "$log" 2>/dev/null && break; sleep 0.05; done
  holder_pid=$(sed -n 's/^pid \([0-9]*\).*/\1/p' "$log" | head -n1)
  [ -n "$holder_pid" ] || die "the stand-in holder of $file did not start"
  printf '%s\t%s\t%s\\%s\t\r\n' "$holder_pid" "$name" "$install_win" "$file" >>"$rmdir/holders.txt"
done
(cd "$install" && QZ_RMDOUBLE="$rmdir_win" wine uninstall.exe </dev/null >>"$work/wine.log" 2>&1) &
run=$!
wait_window "Uninstall Quonzel" >/dev/null || die "the confirmation did not appear"
sleep 0.5
key Return  # Yes
wait_gone "Uninstall Quonzel" || die "the confirmation did not close"
wait_window "Uninstall Quonzel" >/dev/null || die "the question about programs in use did not appear"
shoot inuse.png "Uninstall Quonzel"
key Return  # close them and continue
wait_window "Uninstalling Quonzel" >/dev/null || die "the progress window did not appear"
shoot progress.png "Uninstalling Quonzel"
wait_window "Uninstall completed" >/dev/null || die "the completion message did not appear"
shoot removed.png "Uninstall completed"
key Return  # OK
wait "$run"
say "done with the uninstall"
