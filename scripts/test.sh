#!/usr/bin/env bash
# Builds everything and runs every test: the Windows tests under Wine (each
# in a private prefix, dialogs on a private Xvfb) and the native tests.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZ_BUILD:-$root/build}
"$root/scripts/build.sh" || exit 1

. "$root/scripts/xvfb.sh"
start_xvfb
trap stop_xvfb EXIT
export QZ_PREFIXES="$build/prefixes"
# Boot both template prefixes up front, side by side.
"$root/tests/make-prefix.sh" "$QZ_PREFIXES/win64" win64 & boot64=$!
"$root/tests/make-prefix.sh" "$QZ_PREFIXES/win32" win32 & boot32=$!
wait "$boot64" "$boot32" || exit 1

jobs=${QZ_JOBS:-$(nproc)}
status=0
ctest --test-dir "$build-native" --output-on-failure -j "$jobs" || status=1
# A Wine test that fails is run once more, and fails the run only if it
# fails again: now and then, with all cores busy, a fresh prefix's first
# interactive program ended without its dialog and without any message
# from Wine (seen once in a dozen full runs, never alone). A fault of the
# program fails both runs; ctest prints every run it made.
ctest --test-dir "$build" --output-on-failure -j "$jobs" --repeat until-pass:2 "$@" || status=1
exit $status
