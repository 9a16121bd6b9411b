# Sourced by bench/run.sh: the bench's own Wine prefix, its server and Xvfb.
#   QZ_BENCH_DIR  work folder of the bench (prefix, trees, logs)
#   QZ_PREFIXES   folder with the booted template prefixes (as the tests use)

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QZ_BENCH_DIR=${QZ_BENCH_DIR:-${TMPDIR:-/tmp}/qz-bench-$(id -u)}
QZ_PREFIXES=${QZ_PREFIXES:-${TMPDIR:-/tmp}/quonzel-prefixes}
# shellcheck source=scripts/wine-session.sh
. "$bench_root/scripts/wine-session.sh"
wine_prefix "$QZ_BENCH_DIR/prefix" win64

# A private copy of the booted template.
make_bench_prefix() {
  local template="$QZ_PREFIXES/win64"
  "$bench_root/tests/make-prefix.sh" "$template" win64 || return 1
  [ -d "$WINEPREFIX" ] && wineserver -k >/dev/null 2>&1
  "$bench_root/tests/copy-prefix.sh" "$template" "$WINEPREFIX" || return 1
  mkdir -p "$WINEPREFIX/drive_c/bench"
}

# True when Wine's desktop process of this bench's own prefix runs: other
# prefixes on the machine (the tests, other benches) have desktops too.
own_desktop_running() {
  local pid
  for pid in $(pgrep -f 'explorer.exe /desktop'); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}

# One persistent server and desktop for the whole bench, so that no case
# pays for their start ($1: the desktop keeper program).
start_bench_server() {
  start_wine
  wine "$1" </dev/null >/dev/null 2>&1 &
  bench_desktop_pid=$!
  local i
  for i in $(seq 50); do
    own_desktop_running && return 0
    sleep 0.1
  done
  echo "bench: the desktop keeper did not start Wine's desktop" >&2
  return 1
}

stop_bench_server() {
  [ -n "${bench_desktop_pid:-}" ] && kill "$bench_desktop_pid" 2>/dev/null
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1
  return 0
}

# C:\bench\<name> as a Unix path.
bench_unix() { printf '%s/drive_c/bench/%s' "$WINEPREFIX" "$1"; }
