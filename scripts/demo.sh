#!/usr/bin/env bash
# Demo: the product's whole life in a private Wine prefix on a private X
# display (headless), one line per step and a picture where one says more:
#   1. the installation folder as the installer leaves it, other programs
#      owning some archive extensions (one with its own New-menu entry);
#   2. "uninstall.exe /setup" as the installer starts it: the setup dialog,
#      accepted with a click on OK, the completion dialog, the program group;
#   3. what setup changed: extensions and their previous owners, links and
#      the program group, the entry in Wine's list of installed programs;
#   4. an archive opened through the shell reaching the main program;
#   5. uninstall from the list of installed programs, confirmed with Yes, the
#      completion message closed with OK;
#      then the folder must be gone and drive C and the registry as before
#      setup.
# Pictures and registry exports go to out/demo/. A failed step says which
# and why and ends the demo with exit status 1.
#   scripts/demo.sh [--setup-dialog]   (--setup-dialog: only the picture of
#                                       the setup dialog, closed unchanged)
#   QZ_BUILD        build folder (default: build/ of this tree)
#   QZ_DEMO_ARCH    win64 (default) or win32
#   QZ_DEMO_OUT     where the pictures go (default: out/demo)
#   QZ_DEMO_NO_BUILD=1  use the built program as it is
#   QZ_PREFIXES     folder of the booted template prefixes (default: out/prefixes)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZ_BUILD:-$root/build}
arch=${QZ_DEMO_ARCH:-win64}
out=${QZ_DEMO_OUT:-$root/out/demo}
prefixes=${QZ_PREFIXES:-$root/out/prefixes}
log=$out/wine.log
only_dialog=0
case "${1:-}" in
  --setup-dialog) only_dialog=1 ;;
  "") ;;
  *) echo "usage: $0 [--setup-dialog]" >&2; exit 2 ;;
esac

step=preparing
say() { echo "demo: $*"; }
fail() { echo "demo: FAILED at $step: $*" >&2; exit 1; }
begin() { step=$1; say "$step"; }

for tool in wine wineserver Xvfb xdotool xwininfo import python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (.ci/run installs the packages)"
done

# The program and the stand-in for the main program.
program=$build/uninstall.exe
recorder=$build/tests/doubles/recorder.exe
module=$build/tests/doubles/module.dll
controlspot=$build/tests/doubles/controlspot.exe
desktopready=$build/tests/doubles/desktopready.exe
if [ ! -f "$program" ] || [ ! -f "$recorder" ] || [ ! -f "$module" ] || [ ! -f "$controlspot" ] ||
  [ ! -f "$desktopready" ]; then
  say "building (scripts/build.sh)"
  QZ_BUILD=$build "$root/scripts/build.sh" || fail "the build failed"
elif [ "${QZ_DEMO_NO_BUILD:-0}" != 1 ]; then
  cmake --build "$build" --target uninstall recorder standin_module controlspot desktopready >/dev/null 2>&1 ||
    say "warning: could not rebuild, using the existing $program"
fi
for f in "$program" "$recorder" "$module" "$controlspot" "$desktopready"; do [ -f "$f" ] || fail "no $f"; done

# A private prefix copied from a booted template.
mkdir -p "$out"
rm -rf "$out/prefix"
rm -f "$out"/*.png "$out"/*.reg "$log" "$out/desktop.log"
say "a $arch Wine prefix (booting the first one takes about 20 s)"
"$root/tests/make-prefix.sh" "$prefixes/$arch" "$arch" || fail "cannot boot a Wine prefix"
# shellcheck source=scripts/wine-session.sh
. "$root/scripts/wine-session.sh"
wine_prefix "$out/prefix" "$arch"
"$root/tests/copy-prefix.sh" "$prefixes/$arch" "$WINEPREFIX" || fail "cannot copy the Wine prefix"
drive=$WINEPREFIX/drive_c
# Wine's own programs of the prefix's kind: on win64 the 64-bit regedit,
# which sees both registry views (the 32-bit one is blind to the 64-bit view).
wine_sys=wine
if [ "$arch" = win64 ]; then
  wine_sys=$(command -v wine64 || ls /usr/lib/wine/wine64 2>/dev/null) ||
    fail "no 64-bit Wine loader (wine64) for the win64 prefix"
fi

# shellcheck source=scripts/xvfb.sh
. "$root/scripts/xvfb.sh"
cleanup() {
  stop_wine
  stop_xvfb
}
trap cleanup EXIT
start_xvfb
start_wine "$desktopready" "$out/desktop.log" || fail "Wine's desktop process did not come up (see $out/desktop.log)"
: >"$log"

# Unix path of a Windows path on drive C.
unix_path() { printf '%s/%s' "$drive" "$(printf '%s' "${1#C:\\}" | tr '\\' /)"; }
# Runs the command every 0.1 s until it succeeds, for up to $1 seconds.
wait_for() {
  local seconds=$1 _
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
# Prints the id of a visible window titled exactly $1 whose id is not $2.
find_window() {
  local id name
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    [ "$id" = "$2" ] && continue
    name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
    if [ "$name" = "$1" ]; then echo "$id"; return 0; fi
  done
  return 1
}
window_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }
process_gone() { ! kill -0 "$1" 2>/dev/null; }
# Waits up to $2 seconds for a visible window titled exactly $1 whose id is
# not $3 and prints its id.
wait_window() { wait_for "$2" find_window "$1" "${3:-}"; }
# Waits up to $2 seconds until the window $1 is no longer visible.
wait_gone() { wait_for "$2" window_gone "$1"; }
# Waits up to $2 seconds for process $1 to end.
wait_process() { wait_for "$2" process_gone "$1"; }
# Saves a picture of the window titled $1 as $2 once it has painted, with
# the pointer away (over a control it would show it highlighted).
shoot() {
  xdotool mousemove 0 0
  sleep 0.5
  "$root/scripts/screenshot.sh" "$DISPLAY" "$out/$2" "$1" >/dev/null || fail "no picture of \"$1\""
  say "  picture: $out/$2"
}
# Clicks control $2 of the window titled $1 where a user would: in its middle.
click() {
  local spot
  spot=$(wine "$controlspot" "$1" "$2" </dev/null 2>>"$log" | tr -d '\r') && [ -n "$spot" ] || return 1
  # shellcheck disable=SC2086  # "x y"
  xdotool mousemove $spot click 1
}
# A key pressed in window $1, as a user presses it.
press() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  xdotool key --clearmodifiers "$2"
}
export_registry() {
  "$wine_sys" regedit /e "$out/$1-hklm.reg" HKEY_LOCAL_MACHINE </dev/null >>"$log" 2>&1 &&
    "$wine_sys" regedit /e "$out/$1-hkcu.reg" HKEY_CURRENT_USER </dev/null >>"$log" 2>&1 &&
    [ -s "$out/$1-hklm.reg" ] && [ -s "$out/$1-hkcu.reg" ] || fail "regedit could not export the registry"
}
snapshot() { echo "$out/$1-hklm.reg,$out/$1-hkcu.reg"; }
# Every file and folder on drive C, as Windows paths.
list_files() { (cd "$drive" && find . -mindepth 1 | sed 's|^\./|C:\\|; s|/|\\|g' | LC_ALL=C sort); }
# The lines of stdin that name no path in the installation folder.
outside_folder() { F=$folder_win awk 'BEGIN { f = ENVIRON["F"] } $0 != f && index($0, f "\\") != 1'; }
# Link files and folders under the user and all-users profiles, as Windows paths.
list_links() {
  (cd "$drive" && find users ProgramData \( -name '*.lnk' -o -path '*Programs/Quonzel' \) 2>/dev/null |
    sort | sed 's|^|C:\\|; s|/|\\|g')
}

# 1. The installation folder as the installer leaves it.
begin "1. the installation folder as the installer leaves it"
folder_win='C:\Program Files\Quonzel'
folder=$(unix_path "$folder_win")
mkdir -p "$folder/Docs"
cp "$program" "$folder/uninstall.exe"
cp "$recorder" "$folder/Quonzel.exe"
cp "$module" "$folder/kvxext.dll"
cp "$module" "$folder/kvxext64.dll"
printf 'Quonzel archiver\r\nDemo installation.\r\n' >"$folder/readme.txt"
printf 'Quonzel licence terms (demo).\r\n' >"$folder/terms.txt"
printf '<html><body><p>How to order Quonzel (demo).</p></body></html>\r\n' >"$folder/buyinfo.htm"
printf 'Console KVX manual (demo).\r\n' >"$folder/Docs/kvx.txt"
printf '%s\r\n' Quonzel.exe kvxext.dll kvxext64.dll readme.txt terms.txt buyinfo.htm 'Docs\kvx.txt' Docs uninstall.exe Uninstall.lst \
  >"$folder/Uninstall.lst"
say "  $folder_win: $(cd "$folder" && find . -type f | sed 's|^\./||; s|/|\\|g' | sort | tr '\n' ' ')"
say "  (stand-ins: Quonzel.exe records the command line it gets, the kvxext modules serve nothing)"
# The shell's handler keys that every Windows has and a fresh Wine prefix
# lacks (setup would make them, and uninstall rightly leave them).
# Other programs that own archive extensions before: OtherArc (its own
# program, a stand-in too) with .zip and its New-menu entry, and .7z;
# OtherDisc with .iso, which setup offers unchecked and leaves alone.
other_win='C:\Program Files\OtherArc\OtherArc.exe'
mkdir -p "$(dirname "$(unix_path "$other_win")")"
cp "$recorder" "$(unix_path "$other_win")"
cat >"$out/others.reg" <<'EOF'
Windows Registry Editor Version 5.00

[HKEY_CLASSES_ROOT\exefile\shellex\PropertySheetHandlers]
[HKEY_CLASSES_ROOT\Folder\shellex\DragDropHandlers]
[HKEY_CLASSES_ROOT\Drive\shellex\DragDropHandlers]
[HKEY_CLASSES_ROOT\Directory\shellex\ContextMenuHandlers]
[HKEY_CLASSES_ROOT\Directory\shellex\DragDropHandlers]

[HKEY_CLASSES_ROOT\.zip]
@="OtherArc.Zip"
"Content Type"="application/zip"

[HKEY_CLASSES_ROOT\.zip\ShellNew]
"NullFile"=""
"ItemName"="@C:\\Program Files\\OtherArc\\OtherArc.exe,-101"

[HKEY_CLASSES_ROOT\.7z]
@="OtherArc.7z"

[HKEY_CLASSES_ROOT\.iso]
@="OtherDisc.Image"
"Content Type"="application/x-iso9660-image"

[HKEY_CLASSES_ROOT\OtherArc.Zip]
@="OtherArc ZIP archive"

[HKEY_CLASSES_ROOT\OtherArc.Zip\shell\open\command]
@="\"C:\\Program Files\\OtherArc\\OtherArc.exe\" \"%1\""

[HKEY_CLASSES_ROOT\OtherArc.7z]
@="OtherArc 7z archive"

[HKEY_CLASSES_ROOT\OtherArc.7z\shell\open\command]
@="\"C:\\Program Files\\OtherArc\\OtherArc.exe\" \"%1\""
EOF
"$wine_sys" regedit /s "$(winepath -w "$out/others.reg" 2>/dev/null)" </dev/null >>"$log" 2>&1 ||
  fail "regedit could not import the other programs' entries"
say "  the shell's handler keys every Windows has: exefile, Folder, Drive and Directory shellex handlers"
# A user's archive (an empty ZIP archive) for the shell to open.
archive_win='C:\users\Public\Documents\Backup 2026.zip'
archive=$(unix_path "$archive_win")
mkdir -p "$(dirname "$archive")"
printf 'PK\005\006\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' >"$archive"
say "  other programs: .zip OtherArc.Zip (with a New-menu entry), .7z OtherArc.7z, .iso OtherDisc.Image"

if [ $only_dialog = 1 ]; then
  begin "2. the setup dialog, closed unchanged"
  (cd "$folder" && exec wine uninstall.exe /setup </dev/null >>"$log" 2>&1) &
  app_pid=$!
  id=$(wait_window "Quonzel Setup" 30) || fail "the setup dialog did not appear (see $log)"
  shoot "Quonzel Setup" setup.png
  press "$id" Escape
  wait_process "$app_pid" 10 || fail "the program did not end after Esc"
  app_pid=
  say "done"
  exit 0
fi

export_registry before
links_before=$(list_links)
list_files >"$out/before-files.txt"

# 2. Setup as the installer starts it, accepted as a user accepts it.
begin "2. setup: \"$folder_win\\uninstall.exe /setup\", as the installer starts it"
(cd "$folder" && exec wine uninstall.exe /setup </dev/null >>"$log" 2>&1) &
app_pid=$!
setup_id=$(wait_window "Quonzel Setup" 30) || fail "the setup dialog did not appear (see $log)"
shoot "Quonzel Setup" setup.png
say "  clicking OK"
click "Quonzel Setup" 1 || fail "no OK button in the setup dialog"  # IDOK
wait_gone "$setup_id" 20 || fail "the setup dialog did not close on OK"
wait_window "Quonzel Setup" 30 "$setup_id" >/dev/null || fail "no completion dialog after OK"
shoot "Quonzel Setup" done.png
say "  clicking Done"
click "Quonzel Setup" 1 || fail "no Done button in the completion dialog"  # IDOK
wait_process "$app_pid" 30 || fail "the program did not end after the completion dialog"
wait "$app_pid" || fail "the program ended with exit status $?"
app_pid=
# Then the program group opens in a shell window; a user closes it again
# (a window left open would keep the installation folder in use).
group_id=$(wait_window "Quonzel" 30) || fail "the program group did not open in a shell window"
shoot "Quonzel" group.png
say "  pressing Alt+F4: the program group's window closes"
press "$group_id" alt+F4
wait_gone "$group_id" 20 || fail "the program group's window did not close on Alt+F4"

# 3. What setup changed.
begin "3. what setup changed"
export_registry setup
python3 "$root/scripts/regsnap.py" takeover "$(snapshot before)" "$(snapshot setup)" .zip .7z .iso |
  sed 's/^/demo: /'
[ "${PIPESTATUS[0]}" = 0 ] || fail "setup took over no archive extension"
links_new=$(comm -13 <(printf '%s\n' "$links_before") <(list_links) | sed '/^$/d')
[ -n "$links_new" ] || fail "setup made no link"
while IFS= read -r link; do
  case "$link" in
    *.lnk) [[ "$links_new" == *"${link%\\*}"$'\n'* ]] || say "  link: $link" ;;
    *) say "  program group: $link: $(cd "$(unix_path "$link")" && ls | tr '\n' ' ')" ;;
  esac
done <<<"$links_new"
entry=$("$wine_sys" uninstaller --list </dev/null 2>>"$log" | tr -d '\r' | grep -m1 '|||Quonzel archiver$') ||
  fail "Wine's list of installed programs has no entry \"Quonzel archiver\""
say "  installed programs (wine uninstaller --list, key|||name): $entry"

# 4. An archive opened through the shell, as Explorer opens it.
begin "4. an archive opened through the shell"
record=$folder/Quonzel.exe.log
"$wine_sys" start /wait "$archive_win" </dev/null >>"$log" 2>&1 || fail "\"wine start\" could not open $archive_win"
[ -s "$record" ] || fail "the shell did not start Quonzel.exe for $archive_win"
say "  wine start \"$archive_win\""
say "  Quonzel.exe got: $(tr -d '\r' <"$record")"
grep -qF "\"$archive_win\"" "$record" || fail "Quonzel.exe did not get the archive's path in quotes"
# The record is the stand-in's, not the installer's: away with it, so
# that the folder holds what the installer put there and setup added.
rm -f "$record"

# 5. Uninstall from the list of installed programs.
key=${entry%%|||*}
begin "5. uninstall: wine uninstaller --remove \"$key\", confirmed with Yes"
(exec "$wine_sys" uninstaller --remove "$key" </dev/null >>"$log" 2>&1) &
app_pid=$!
wait_window "Uninstall Quonzel" 30 >/dev/null || fail "no confirmation box \"Uninstall Quonzel\""
shoot "Uninstall Quonzel" confirm.png
say "  clicking Yes"
click "Uninstall Quonzel" 6 || fail "no Yes button in the confirmation box"  # IDYES
wait_window "Uninstall completed" 60 >/dev/null || fail "no completion message \"Uninstall completed\""
shoot "Uninstall completed" removed.png
say "  clicking OK"
click "Uninstall completed" 1 || fail "no OK button in the completion message"  # IDOK
wait_process "$app_pid" 30 || fail "the uninstall did not end"
app_pid=
# What uninstall must leave: checked all, each failure reported.
problems=()
problem() { say "  PROBLEM: $*"; problems+=("$*"); }
# The self-removal script (a name of its own per run) removes the program
# and the run's own folder after the program has ended (it waits 2 s for
# that), and itself last of all.
removal_done() {
  [ ! -e "$folder" ] && [ -z "$(find "$drive/users" -iname 'Uninstall_Kvx*.Bat' 2>/dev/null)" ] &&
    [ -z "$(find "$drive" -maxdepth 1 -iname 'QuonzelUninstall.*' 2>/dev/null)" ]
}
wait_for 20 removal_done || true
if [ -e "$folder" ]; then
  problem "the folder is still there, holding: $(cd "$folder" && find . -mindepth 1 | sed 's|^\./||' | sort | tr '\n' ' ')"
else
  say "  $folder_win is gone"
fi
# Drive C against its list before setup, the installation folder aside:
# links, program groups, the script and anything else must be gone, and
# nothing but the installation may have gone with them.
list_files >"$out/after-files.txt"
added=$(LC_ALL=C comm -13 "$out/before-files.txt" "$out/after-files.txt" | outside_folder)
lost=$(LC_ALL=C comm -23 "$out/before-files.txt" "$out/after-files.txt" | outside_folder)
[ -z "$added" ] || problem "files left on drive C: $(tr '\n' ' ' <<<"$added")"
[ -z "$lost" ] || problem "files gone that were not the installation's: $(tr '\n' ' ' <<<"$lost")"
[ -n "$added$lost" ] || say "  links and program groups are gone; the rest of drive C is as before setup"
export_registry after
python3 "$root/scripts/regsnap.py" leftovers "$(snapshot before)" "$(snapshot after)" | sed 's/^/demo:   registry: /'
[ "${PIPESTATUS[0]}" = 0 ] || problem "the registry differs from the one before setup (above)"
# The previous owner has its archives back.
: >"$(unix_path "$other_win").log"
"$wine_sys" start /wait "$archive_win" </dev/null >>"$log" 2>&1
if grep -qF "\"$archive_win\"" "$(unix_path "$other_win").log"; then
  say "  $archive_win opens with OtherArc.exe again"
else
  problem "$archive_win does not open with OtherArc.exe again"
fi
[ ${#problems[@]} = 0 ] || fail "$(printf '%s; ' "${problems[@]}")"
say "done in $SECONDS s: every step passed; pictures in $out"
