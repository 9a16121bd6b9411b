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

# Half the cores: each Wine test is several processes, and Wine 8 crashes in
# its own process exit now and then only on a machine loaded far beyond its
# cores.
cores=$(nproc)
jobs=${QZ_JOBS:-$(( cores > 3 ? cores / 2 : 2 ))}
status=0
ctest --test-dir "$build-native" --output-on-failure -j "$jobs" || status=1
# Every Wine test runs once: a test that fails now and then is a fault to find.
export QZ_EXIT_CRASHES="$build/exit-crashes.txt"
rm -f "$QZ_EXIT_CRASHES"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" || status=1
if [ -s "$QZ_EXIT_CRASHES" ]; then
  echo "Passed, then Wine crashed in its own process exit (signal 11 after the test's summary):"
  sed 's/^/  /' "$QZ_EXIT_CRASHES"
fi
exit $status
