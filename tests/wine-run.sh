#!/usr/bin/env bash
# Runs one Windows executable under Wine in a private prefix of its own, so
# that tests may change the registry, the shell folders and the Windows
# version without seeing each other.
#   QZ_ARCH     win64 (default) or win32: the kind of Windows the prefix is
#   QZ_WINVER   optional: win98, winme, nt40, win2k, winxp, win7, win10
#   QZ_PREFIXES folder that holds the booted template prefixes
#   QZ_KEEP_PREFIX=1 keeps the private prefix for a look afterwards
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
arch=${QZ_ARCH:-win64}
prefixes=${QZ_PREFIXES:-${TMPDIR:-/tmp}/quonzel-prefixes}
template="$prefixes/$arch"
# shellcheck source=scripts/wine-session.sh
. "$here/../scripts/wine-session.sh"
export DISPLAY=${DISPLAY:-:99}

"$here/make-prefix.sh" "$template" "$arch" || { echo "wine-run: no template prefix" >&2; exit 90; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qz-run.XXXXXX")
wine_prefix "$work/prefix" "$arch"
"$here/copy-prefix.sh" "$template" "$WINEPREFIX" || { echo "wine-run: cannot copy the template prefix" >&2; exit 90; }

cleanup() {
  wineserver -k >/dev/null 2>&1
  if [ "${QZ_KEEP_PREFIX:-0}" = 1 ]; then echo "wine-run: prefix kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

start_wine
if [ -n "${QZ_WINVER:-}" ]; then
  wine reg add 'HKCU\Software\Wine' /v Version /d "$QZ_WINVER" /f </dev/null >/dev/null 2>&1
fi
wine "$@" 2>"$work/stderr" </dev/null
rc=$?
# A signal ending Wine's own Unix process is no result of the test: Windows
# code that crashes ends with an exception code instead. Seen now and then
# with short tests under load, after every test had passed; run once more.
if [ $rc -ge 128 ] && [ $rc -lt 160 ]; then
  echo "wine-run: Wine's process ended by signal $((rc - 128)), not by the test; running it once more" >&2
  wine "$@" 2>"$work/stderr" </dev/null
  rc=$?
fi
# A test's own diagnostics go to stdout; Wine's noise on stderr is shown only on failure.
if [ $rc -ne 0 ] && [ -s "$work/stderr" ]; then grep -v '^[0-9a-f]*:fixme' "$work/stderr" | tail -n 40 >&2; fi
exit $rc
