# Sourced by bench/run.sh: the bench's own Wine prefix, its server and Xvfb.
#   QZ_BENCH_DIR  work folder of the bench (prefix, trees, logs)
#   QZ_PREFIXES   folder with the booted template prefixes (as the tests use)

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QZ_BENCH_DIR=${QZ_BENCH_DIR:-${TMPDIR:-/tmp}/qz-bench-$(id -u)}
QZ_PREFIXES=${QZ_PREFIXES:-${TMPDIR:-/tmp}/quonzel-prefixes}
export WINEARCH=win64
export WINEPREFIX="$QZ_BENCH_DIR/prefix"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# A private copy of the booted template: hard links for the system folders,
# real copies of what the cases change (registry files, user folders).
make_bench_prefix() {
  local template="$QZ_PREFIXES/win64"
  "$bench_root/tests/make-prefix.sh" "$template" win64 || return 1
  [ -d "$WINEPREFIX" ] && wineserver -k >/dev/null 2>&1
  rm -rf "$WINEPREFIX"
  mkdir -p "$QZ_BENCH_DIR"
  cp -al "$template" "$WINEPREFIX" || return 1
  local f d
  for f in "$template"/*.reg; do cp --remove-destination "$f" "$WINEPREFIX/"; done
  for d in users ProgramData "Program Files" "Program Files (x86)"; do
    if [ -e "$template/drive_c/$d" ]; then
      rm -rf "$WINEPREFIX/drive_c/$d"
      cp -a "$template/drive_c/$d" "$WINEPREFIX/drive_c/$d"
    fi
  done
  mkdir -p "$WINEPREFIX/drive_c/bench"
}

# One persistent server for the whole bench, so that no case pays its start.
start_bench_server() {
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit 0 </dev/null >/dev/null 2>&1
}

stop_bench_server() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1
  return 0
}

# C:\bench\<name> as a Unix path.
bench_unix() { printf '%s/drive_c/bench/%s' "$WINEPREFIX" "$1"; }
