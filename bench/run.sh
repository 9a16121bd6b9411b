#!/usr/bin/env bash
# Benchmarks of uninstall.exe, each case side by side with its baseline in
# the bench's own Wine prefix; prints one line per case:
#   <case>: ratio X.XX (budget Y) [ok|OVER]
# followed by its details. Not part of scripts/test.sh.
#   bench/run.sh [case ...]        cases: size startup setup uninstall progress log language
#   QZ_BENCH_BUILD  build folder of uninstall.exe (default build-bench)
#   QZ_BENCH_RUNS   scale of the number of runs per case (default 1)
#   QZ_BENCH_DIR    work folder: prefix, trees (default /tmp/qz-bench-<uid>)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
build=${QZ_BENCH_BUILD:-$root/build-bench}
. "$here/prefix.sh"
command -v makensis >/dev/null || { echo "bench: makensis (Debian's nsis) is needed for the peers" >&2; exit 1; }
mkdir -p "$QZ_BENCH_DIR"

if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >"$QZ_BENCH_DIR/build.log" 2>&1 &&
       cmake --build "$build" --target uninstall >>"$QZ_BENCH_DIR/build.log" 2>&1; }; then
  # The tree may be mid-change; an earlier build still gives figures.
  [ -f "$build/uninstall.exe" ] || { cat "$QZ_BENCH_DIR/build.log" >&2; echo "bench: uninstall.exe does not build" >&2; exit 1; }
  echo "bench: build failed (see $QZ_BENCH_DIR/build.log); measuring the uninstall.exe of $(date -r "$build/uninstall.exe" '+%F %T')"
fi
bin="$QZ_BENCH_DIR/bin"
mkdir -p "$bin"
# The references: optimised and stripped like the product; the floors share
# the reading of the list.
for ref in baseline desktop; do
  i686-w64-mingw32-gcc-posix -Os -s -mwindows -o "$bin/$ref.exe" "$here/$ref.c" -lole32 -lshell32 -lgdi32 ||
    { echo "bench: $ref.c does not build" >&2; exit 1; }
done
for ref in floor checkedfloor notifyfloor; do
  i686-w64-mingw32-gcc-posix -Os -s -mwindows -o "$bin/$ref.exe" "$here/$ref.c" "$here/floorlist.c" -lntdll -lshell32 ||
    { echo "bench: $ref.c does not build" >&2; exit 1; }
done
i686-w64-mingw32-gcc-posix -Os -s -o "$bin/interactive.exe" "$here/interactive.c" ||
  { echo "bench: interactive.c does not build" >&2; exit 1; }
# The tests' stand-in Restart Manager, for the progress case's 100,000 files.
i686-w64-mingw32-gcc-posix -Os -s -shared -static-libgcc -Wl,--kill-at -o "$bin/rstrtmgr.dll" \
  "$root/tests/doubles/rstrtmgr.c" || { echo "bench: the stand-in Restart Manager does not build" >&2; exit 1; }

. "$root/scripts/xvfb.sh"
cleanup() {
  stop_bench_server
  stop_xvfb
}
trap cleanup EXIT
start_xvfb
make_bench_prefix || { echo "bench: no prefix" >&2; exit 1; }
start_bench_server "$bin/desktop.exe"

python3 "$here/bench.py" --exe "$build/uninstall.exe" --baseline "$bin/baseline.exe" \
  --floor "$bin/floor.exe" --checked-floor "$bin/checkedfloor.exe" --notifying-floor "$bin/notifyfloor.exe" \
  --interactive "$bin/interactive.exe" --rm-double "$bin/rstrtmgr.dll" --peers "$QZ_BENCH_DIR/peers" --rc "$root/res/uninstall.rc" --runs "${QZ_BENCH_RUNS:-1}" "$@"
