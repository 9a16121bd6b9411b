#!/usr/bin/env bash
# A translation as the user sees it: builds its language module, shows the
# program's three dialogs and its message boxes with it in Wine (on a
# private X display, in the locale of the file's code page), saves their
# pictures and lists every control whose text does not fit its rectangle,
# measured in the dialog's own font by the system, with the key to shorten.
#   scripts/preview-lang.sh <xx>    translations/<xx>/uninstall.lng; "en": no translation
#   out/preview/<xx>/*.png          SETUPDLG, CONTEXTITEMS, DONEDLG, PROGRESSDLG, INUSEDLG and the
#                                   message boxes
#   out/preview/<xx>/overflow.txt   the controls whose text does not fit (empty: all fit)
# Exit status: 0 every text fits, 1 some do not, 2 the preview failed.
#   QZ_BUILD  build folder of the Windows build (default: build/ of this tree)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZ_BUILD:-$root/build}
arch=win64
lang=${1:-}
say() { echo "preview-lang: $*"; }
die() { echo "preview-lang: $*" >&2; exit 2; }

[ -n "$lang" ] || die "usage: scripts/preview-lang.sh <xx> (a folder of translations/, or en)"
for tool in wine wineserver Xvfb convert; do
  command -v "$tool" >/dev/null || die "$tool is missing"
done
shots=$root/out/preview/$lang
log=$root/out/preview/$lang-wine.log
mkdir -p "$shots"
rm -f "$shots"/*.png "$shots"/overflow.txt
# What it needs, as the demo does: the whole build on a fresh clone, else
# the preview program and the translator's tool brought up to date.
lngtool=$build/host-tools/lngtool/lngtool
if [ ! -f "$build/CMakeCache.txt" ] || [ ! -f "$build/tools/langpreview/langpreview.exe" ] || [ ! -x "$lngtool" ]; then
  say "building (scripts/build.sh)"
  QZ_BUILD=$build "$root/scripts/build.sh" >&2 || die "the build failed"
else
  cmake --build "$build" --target langpreview lngtool_host >/dev/null || die "cannot build langpreview in $build"
fi

# The module of translations/<xx>: the build's own target when
# translations/CMakeLists.txt has one, else made here the same way.
module=
codepage=1252
if [ "$lang" != en ]; then
  src=$root/translations/$lang
  [ -f "$src/uninstall.lng" ] || die "no $src/uninstall.lng"
  "$lngtool" check "$root/res/uninstall.rc" "$src/uninstall.lng" -I "$root" >&2 || die "lngtool check found faults"
  codepage=$(sed -n 's/^[Cc]ode page: *\([0-9][0-9]*\).*/\1/p' "$src/uninstall.lng" | head -n1)
  if cmake --build "$build" --target "kvxlng_$lang" >/dev/null 2>&1; then
    module=$build/translations/$lang/kvxlng.dll
  else
    work=$root/out/preview/$lang-module
    mkdir -p "$work"
    "$lngtool" module "$root/res/uninstall.rc" "$src/uninstall.lng" -I "$root" -o "$work/kvxlng_$lang.rc" ||
      die "lngtool module failed"
    rc=$src/kvxlng.rc
    if [ ! -f "$rc" ]; then
      rc=$work/kvxlng.rc
      printf '#include <windows.h>\n#include "res/resource.h"\nLANGUAGE LANG_NEUTRAL, SUBLANG_NEUTRAL\n#include "kvxlng_%s.rc"\n' \
        "$lang" >"$rc"
    fi
    i686-w64-mingw32-windres -I "$root" -I "$work" -i "$rc" -O coff -o "$work/kvxlng.o" || die "windres failed"
    i686-w64-mingw32-gcc -shared -nostdlib -Wl,--entry,0 -s -o "$work/kvxlng.dll" "$work/kvxlng.o" ||
      die "cannot link the module"
    module=$work/kvxlng.dll
  fi
fi

# The system's ANSI code page is the module's: its texts reach the screen through it.
case "$codepage" in
  1250) locale=pl_PL.UTF-8 ;; 1251) locale=ru_RU.UTF-8 ;; 1253) locale=el_GR.UTF-8 ;;
  1254) locale=tr_TR.UTF-8 ;; 1255) locale=he_IL.UTF-8 ;; 1256) locale=ar_SA.UTF-8 ;;
  1257) locale=lt_LT.UTF-8 ;; 1258) locale=vi_VN.UTF-8 ;; 874) locale=th_TH.UTF-8 ;;
  932) locale=ja_JP.UTF-8 ;; 936) locale=zh_CN.UTF-8 ;; 949) locale=ko_KR.UTF-8 ;;
  950) locale=zh_TW.UTF-8 ;; *) locale=C.UTF-8 ;;
esac

# The locale Wine takes the code page from, built into the build folder as
# the tests build theirs (Debian's locales package has the sources).
if [ "$locale" != C.UTF-8 ] && ! locale -a 2>/dev/null | grep -qix "${locale%.UTF-8}.utf8"; then
  export LOCPATH=$build/locale
  if [ ! -d "$LOCPATH/$locale" ]; then
    mkdir -p "$LOCPATH"
    localedef -i "${locale%.UTF-8}" -f UTF-8 "$LOCPATH/$locale" 2>/dev/null ||
      say "warning: cannot build the locale $locale (localedef and Debian's locales package): the texts reach the screen through another code page"
  fi
fi

template=$root/out/prefixes/$arch
"$root/tests/make-prefix.sh" "$template" "$arch" || die "cannot boot a Wine prefix"
. "$root/scripts/wine-session.sh"
wine_prefix "$root/out/preview-prefix-$lang" "$arch"
"$root/tests/copy-prefix.sh" "$template" "$WINEPREFIX" || die "cannot copy the Wine prefix"
. "$root/scripts/xvfb.sh"
cleanup() {
  stop_wine
  stop_xvfb
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
start_xvfb

folder=$WINEPREFIX/drive_c/Quonzel
mkdir -p "$folder/shots"
cp "$build/tools/langpreview/langpreview.exe" "$folder/"
[ -n "$module" ] && cp "$module" "$folder/kvxlng.dll"
# Wine's own fonts lack Hebrew, Arabic and CJK letters: a host font that has
# them stands in for every face the dialogs, captions and message boxes ask
# for (the templates' MS Sans Serif, MS Shell Dlg, the system's Tahoma).
case "$codepage" in
  1255|1256) font='DejaVu Sans' package=fonts-dejavu-core ;;
  932) font='VL PGothic' package=fonts-vlgothic ;;
  936) font='Noto Sans CJK SC' package=fonts-noto-cjk ;;
  950) font='Noto Sans CJK TC' package=fonts-noto-cjk ;;
  949) font='Noto Sans CJK KR' package=fonts-noto-cjk ;;
  *) font= package= ;;
esac
if [ -n "$font" ] && ! fc-list "$font" family 2>/dev/null | grep -q .; then
  say "warning: the host has no font \"$font\" (Debian's $package): the texts show as boxes"
  font=
fi
(export LANG=$locale LC_ALL=$locale
 start_wine
 if [ -n "$font" ]; then
   for face in Tahoma 'MS Shell Dlg' 'MS Shell Dlg 2' 'MS Sans Serif' 'MS UI Gothic'; do
     wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "$font" /f </dev/null >/dev/null 2>&1
   done
 fi
 cd "$folder" && wine langpreview.exe 'C:\Quonzel\shots' </dev/null >"$log" 2>&1)
status=$?
[ "$status" -le 1 ] || die "langpreview failed ($status, see $log)"
for bmp in "$folder"/shots/*.bmp; do
  convert "$bmp" "$shots/$(basename "${bmp%.bmp}").png" || die "cannot convert $bmp"
done
tr -d '\r' <"$folder/shots/overflow.txt" | iconv -f "CP$codepage" -t UTF-8 >"$shots/overflow.txt"
say "pictures in $shots"
if [ -s "$shots/overflow.txt" ]; then
  say "texts that do not fit their controls:"
  cat "$shots/overflow.txt"
else
  say "every text fits its control"
fi
exit "$status"
