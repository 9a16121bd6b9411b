#!/usr/bin/env bash
# Runs one Windows executable under Wine in a private prefix of its own, so
# that tests may change the registry, the shell folders and the Windows
# version without seeing each other.
#   QZ_ARCH     win64 (default) or win32: the kind of Windows the prefix is
#   QZ_WINVER   optional: win98, winme, nt40, win2k, winxp, win7, win10
#   QZ_PREFIXES folder that holds the booted template prefixes
#   QZ_DESKTOP_PROBE  desktopready.exe (default: the one of the build beside)
#   QZ_KEEP_PREFIX=1 keeps the private prefix for a look afterwards
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
arch=${QZ_ARCH:-win64}
prefixes=${QZ_PREFIXES:-${TMPDIR:-/tmp}/quonzel-prefixes}
template="$prefixes/$arch"
probe=${QZ_DESKTOP_PROBE:-${QZ_BUILD:-$here/../build}/tests/doubles/desktopready.exe}
# Wine's errors stay on (its fixme notes are noise): a test that fails shows
# them, and some name a cause outside the test.
export WINEDEBUG=${WINEDEBUG:-fixme-all}
# shellcheck source=scripts/wine-session.sh
. "$here/../scripts/wine-session.sh"
export DISPLAY=${DISPLAY:-:99}

"$here/make-prefix.sh" "$template" "$arch" || { echo "wine-run: no template prefix" >&2; exit 90; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qz-run.XXXXXX")
wine_prefix "$work/prefix" "$arch"
"$here/copy-prefix.sh" "$template" "$WINEPREFIX" || { echo "wine-run: cannot copy the template prefix" >&2; exit 90; }

cleanup() {
  wineserver -k >/dev/null 2>&1
  stop_xvfb
  if [ "${QZ_KEEP_PREFIX:-0}" = 1 ]; then echo "wine-run: prefix kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
# An X display of its own: Wine takes the X input focus for its windows, and
# on a display shared with other tests' Wine servers their windows take it
# away again, leaving a dialog without an active window or focus.
# shellcheck source=scripts/xvfb.sh
. "$here/../scripts/xvfb.sh"
start_xvfb || { echo "wine-run: FAILED: no X display of its own" >&2; exit 90; }

log="$work/stderr"
desktop="$work/desktop.log"
if ! start_wine "$probe" "$desktop"; then
  echo "wine-run: FAILED: Wine's desktop process did not come up; the test did not run" >&2
  grep -v ':fixme:' "$desktop" | tail -n 20 >&2
  exit 91
fi
if [ -n "${QZ_WINVER:-}" ]; then
  wine reg add 'HKCU\Software\Wine' /v Version /d "$QZ_WINVER" /f </dev/null >/dev/null 2>&1
fi
# stdout to a file, not a pipe: a child the test starts may outlive it.
out="$work/stdout"
wine "$@" >"$out" 2>"$log" </dev/null
rc=$?
cat "$out"
# A test's own diagnostics go to stdout; Wine's messages on stderr are shown only on failure.
if [ $rc -ne 0 ] && [ -s "$log" ]; then tail -n 40 "$log" >&2; fi
# Wine hands on only the low byte of a Windows exit code: 128-159 is a Unix
# signal or, as 148 for 0xC0000094, a Windows exception. Signal 11 is seen
# under load after a test's last line: Wine 8 crashes in its process exit
# when a thread it ends takes a signal while the C library is shutting
# down (NtTerminateProcess on one thread, NtCurrentTeb faulting in the
# other's signal handler). That is Wine's, not the program's; it is failed
# and named, never run again.
# A test whose own summary says every case passed, and whose process then
# ends by that signal, has passed: it is counted so, named on the spot and
# listed again at the end of the run (QZ_EXIT_CRASHES, from scripts/test.sh).
if [ $rc -eq 139 ] && grep -q '^\[  PASSED  \] ' "$out" && ! grep -q '^\[  FAILED  \] ' "$out"; then
  echo "wine-run: every case passed, then Wine's process crashed in its own exit (signal 11): counted as passed" >&2
  [ -z "${QZ_EXIT_CRASHES:-}" ] || echo "$(basename "$1") ${QZ_ARCH:-win64}${QZ_WINVER:+:$QZ_WINVER}" >>"$QZ_EXIT_CRASHES"
  rc=0
elif [ $rc -ge 128 ] && [ $rc -lt 160 ]; then
  echo "wine-run: FAILED: the test's Wine process ended with $rc: signal $((rc - 128)), or a Windows code whose low byte is $rc" >&2
  [ $rc -ne 139 ] || echo "wine-run: signal 11 before the test's summary: the test did not finish" >&2
fi
# A window Wine could not give to its display driver: the test's result says
# nothing about the program.
if grep -q 'nodrv_CreateWindow' "$log"; then
  echo "wine-run: FAILED: Wine made a window without its display driver (err:winediag:nodrv_CreateWindow):" \
    "Wine's desktop process was not serving windows, so a dialog could not be made" >&2
  [ $rc -ne 0 ] || rc=92
fi
exit $rc
