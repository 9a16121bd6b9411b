#!/usr/bin/env bash
# Demo: a Quonzel installation in a private Wine prefix on a private X
# display; starts "uninstall.exe /setup" as the installer would, saves a
# picture of the setup dialog as out/demo.png and closes it again without
# changing anything. Works headless (Xvfb).
#   scripts/demo.sh
#   QZ_BUILD     build folder (default: build/ of this tree)
#   QZ_DEMO_ARCH win64 (default) or win32
#   QZ_DEMO_WARNING=1 shows the /warning message box instead of the setup dialog
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZ_BUILD:-$root/build}
arch=${QZ_DEMO_ARCH:-win64}
out=$root/out
shot=$out/demo.png
log=$out/demo-wine.log

say() { echo "demo: $*"; }
die() { echo "demo: $*" >&2; exit 1; }

for tool in wine wineserver Xvfb xdotool xwininfo import; do
  command -v "$tool" >/dev/null || die "$tool is missing (.ci/run installs the packages)"
done

# 1. The program and the stand-in for the main program.
program=$build/uninstall.exe
recorder=$build/tests/doubles/recorder.exe
if [ ! -f "$program" ] || [ ! -f "$recorder" ]; then
  say "building (scripts/build.sh)"
  QZ_BUILD=$build "$root/scripts/build.sh" || die "the build failed"
else
  # Bring the two files up to date; an older build still makes a demo.
  cmake --build "$build" --target uninstall recorder >/dev/null 2>&1 ||
    say "warning: could not rebuild, using the existing $program"
fi
if [ ! -f "$program" ] || [ ! -f "$recorder" ]; then die "no $program or $recorder"; fi

# 2. A private prefix: a booted template, copied for every run (hard links
#    for the big system folders, real copies of what a run may change).
mkdir -p "$out"
template=$out/prefixes/$arch
say "preparing a $arch Wine prefix (the first time takes about 20 s)"
"$root/tests/make-prefix.sh" "$template" "$arch" || die "cannot boot a Wine prefix"
export WINEPREFIX=$out/demo-prefix WINEARCH=$arch WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
"$root/tests/copy-prefix.sh" "$template" "$WINEPREFIX" || die "cannot copy the Wine prefix"

# 3. The installation, as the installer leaves it before it starts setup.
folder_win='C:\Program Files\Quonzel'
folder=$WINEPREFIX/drive_c/Program\ Files/Quonzel
mkdir -p "$folder/Docs"
cp "$program" "$folder/uninstall.exe"
cp "$recorder" "$folder/Quonzel.exe"
printf 'Quonzel archiver\r\nDemo installation.\r\n' >"$folder/readme.txt"
printf 'Quonzel licence terms (demo).\r\n' >"$folder/terms.txt"
printf '<html><body><p>How to order Quonzel (demo).</p></body></html>\r\n' >"$folder/buyinfo.htm"
printf 'Console KVX manual (demo).\r\n' >"$folder/Docs/kvx.txt"
printf '%s\r\n' Quonzel.exe readme.txt terms.txt buyinfo.htm 'Docs\kvx.txt' Docs uninstall.exe Uninstall.lst \
  >"$folder/Uninstall.lst"
say "installation folder: $folder_win"

# 4. A private X display and a Wine server of our own.
# shellcheck source=scripts/xvfb.sh
. "$root/scripts/xvfb.sh"
. "$root/scripts/wine-session.sh"
cleanup() {
  stop_wine
  stop_xvfb
}
trap cleanup EXIT
start_xvfb
say "X display $DISPLAY"
start_wine

# Starts the program in the installation folder with the given switch.
start_program() {
  (cd "$folder" && exec wine uninstall.exe "$@" </dev/null >>"$log" 2>&1) &
  app_pid=$!
}
# Waits up to $2 seconds for a visible window of the program titled exactly
# $1 and prints its id. Gives up early when the program ends or shows some
# other window for 3 seconds instead.
wait_window() {
  local title=$1 seconds=$2 id name other=0 _
  for _ in $(seq $((seconds * 5))); do
    for id in $(xdotool search --onlyvisible --class '^uninstall\.exe$' 2>/dev/null); do
      name=$(xdotool getwindowname "$id" 2>/dev/null || true)
      if [ "$name" = "$title" ]; then echo "$id"; return 0; fi
      if [ -n "$name" ] && [ "$name" != "Default IME" ]; then
        other=$((other + 1))
        if [ $other -ge 15 ]; then say "the program shows \"$name\" instead of \"$title\"" >&2; return 1; fi
      fi
    done
    kill -0 "$app_pid" 2>/dev/null || { say "the program ended without showing \"$title\"" >&2; return 1; }
    sleep 0.2
  done
  say "no window \"$title\" within $seconds s" >&2
  return 1
}
# Closes a window with the Esc key (IDCANCEL in a dialog) and waits for the program.
close_window() {
  local id=$1 _
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool key --clearmodifiers Escape
  for _ in $(seq 50); do
    kill -0 "$app_pid" 2>/dev/null || { app_pid=; return 0; }
    sleep 0.2
  done
  say "warning: the program did not end after Esc; stopping Wine"
  return 1
}

: >"$log"
mode=setup
[ "${QZ_DEMO_WARNING:-0}" = 1 ] && mode=warning
if [ $mode = setup ]; then
  title='Quonzel Setup'
  say "starting \"$folder_win\\uninstall.exe /setup\" as the installer does"
  start_program /setup
  if ! id=$(wait_window "$title" 30); then
    say "NOTE: the setup dialog did not appear; falling back to \"uninstall.exe /warning\" and its message box"
    stop_wine
    start_wine
    mode=warning
  fi
fi
if [ $mode = warning ]; then
  title='Uninstall Quonzel'
  say "starting \"$folder_win\\uninstall.exe /warning\""
  start_program /warning
  id=$(wait_window "$title" 30) || die "no window \"$title\" appeared either (see $log)"
fi
sleep 1   # let the window paint its controls

rm -f "$shot"
"$root/scripts/screenshot.sh" "$DISPLAY" "$shot" "$title" || die "the screenshot failed"
say "window \"$title\" captured"
close_window "$id" || true
stop_wine
say "screenshot: $shot"
