#!/usr/bin/env bash
# Pictures of the setup dialog for the translators' guide, each taken from
# the real program in a private Wine prefix on a private X display:
#   docs/screenshots/setup-en.png         without translation
#   docs/screenshots/setup-de-file.png    German by translations/de/uninstall.lng
#   docs/screenshots/setup-de-module.png  German by the module kvxlng.dll
#   docs/screenshots/setup-rtl.png        Hebrew, right to left, by translations/he/uninstall.lng
#   scripts/screenshots-lang.sh
#   QZ_BUILD  build folder of the Windows build (default: build/ of this tree)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZ_BUILD:-$root/build}
arch=win64
shots=$root/docs/screenshots
out=$root/out
log=$out/screenshots-lang-wine.log

say() { echo "screenshots-lang: $*"; }
die() { echo "screenshots-lang: $*" >&2; exit 1; }

for tool in wine wineserver Xvfb xdotool xwininfo import iconv; do
  command -v "$tool" >/dev/null || die "$tool is missing"
done
cmake --build "$build" --target uninstall kvxlng_de desktopready >/dev/null ||
  die "cannot build uninstall, kvxlng_de and desktopready in $build"
program=$build/uninstall.exe
module=$build/translations/de/kvxlng.dll
desktopready=$build/tests/doubles/desktopready.exe

# A private prefix copied from a booted template, as the tests make theirs.
mkdir -p "$out" "$shots"
template=$out/prefixes/$arch
"$root/tests/make-prefix.sh" "$template" "$arch" || die "cannot boot a Wine prefix"
. "$root/scripts/wine-session.sh"
wine_prefix "$out/screenshots-lang-prefix" "$arch"
"$root/tests/copy-prefix.sh" "$template" "$WINEPREFIX" || die "cannot copy the Wine prefix"

. "$root/scripts/xvfb.sh"
cleanup() {
  stop_wine
  stop_xvfb
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
start_xvfb
: >"$log"

# capture <window id> <png>: the window with the frame Wine draws, cut
# from the screen (by id: titles in Hebrew do not pass as patterns).
capture() {
  local info x y w h
  info=$(xwininfo -id "$1") || return 1
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  [ "$x" -lt 0 ] && { w=$((w + x)); x=0; }
  [ "$y" -lt 0 ] && { h=$((h + y)); y=0; }
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$2"
}

# shoot <picture> <title in UTF-8> <locale> <files to put beside the program...>
shoot() {
  local picture=$1 title=$2 locale=$3 id= _
  shift 3
  local folder=$WINEPREFIX/drive_c/Quonzel
  rm -rf "$folder"
  mkdir -p "$folder"
  cp "$program" "$folder/uninstall.exe"
  for f in "$@"; do cp "$f" "$folder/"; done
  stop_wine
  # The code page of the Hebrew file is the ANSI code page of a Hebrew system.
  (export LANG=$locale LC_ALL=$locale
   exec 2>>"$log"
   start_wine "$desktopready" "$log" || exit 1
   # Wine's own caption font has no Hebrew letters; a host font that has them.
   if [ "$locale" = he_IL.UTF-8 ]; then
     wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Tahoma /d 'DejaVu Sans' /f </dev/null >/dev/null 2>&1
   fi
   cd "$folder" && exec wine uninstall.exe /setup </dev/null >>"$log" 2>&1) &
  app_pid=$!
  for _ in $(seq 150); do
    for w in $(xdotool search --onlyvisible --class '^uninstall\.exe$' 2>/dev/null); do
      [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$title" ] && id=$w
    done
    [ -n "$id" ] && break
    sleep 0.2
  done
  [ -n "$id" ] || die "no window \"$title\" for $picture (see $log)"
  sleep 1  # let the dialog paint its controls
  capture "$id" "$shots/$picture" || die "the screenshot $picture failed"
  say "$shots/$picture"
  stop_wine
}

utf8() { iconv -f "$1" -t UTF-8; }
de_title=$(printf 'Quonzel-Einrichtung')
he_title=$(LC_ALL=C sed -n 's/^8a9f47e0="\(.*\)"\r$/\1/p' "$root/translations/he/uninstall.lng" | utf8 CP1255)
[ -n "$he_title" ] || die "no Hebrew caption of SETUPDLG in translations/he/uninstall.lng"

shoot setup-en.png 'Quonzel Setup' C.UTF-8
shoot setup-de-file.png "$de_title" de_DE.UTF-8 "$root/translations/de/uninstall.lng"
shoot setup-de-module.png "$de_title" de_DE.UTF-8 "$module"
shoot setup-rtl.png "$he_title" he_IL.UTF-8 "$root/translations/he/uninstall.lng"
