#!/usr/bin/env bash
# The fuzzers' timed exploration, beyond the corpus the tests replay: each
# runs for the given seconds (default 60) from its committed corpus with
# libFuzzer under the sanitizers; new inputs go to a working corpus in the
# native build tree. A finding is written there and makes the exit code 1;
# once it is fixed, add it to the committed corpus.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZ_BUILD:-$root/build}-native
seconds=${1:-60}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null || exit 1
cmake --build "$build" --target langfile_fuzzer uninstall_fuzzer namecheck_fuzzer || exit 1

status=0
explore() {
  local name=$1 corpus=$2
  shift 2
  local work=$build/fuzz-work/$name
  mkdir -p "$work"
  echo "== $name, $seconds s"
  "$build/$(dirname "${corpus#$root/}")/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/" "$@" "$work" "$corpus" || status=1
}
explore langfile_fuzzer "$root/native/fuzz/corpus" -max_len=140000
explore uninstall_fuzzer "$root/native/uninstall/corpus" -max_len=4096
explore namecheck_fuzzer "$root/native/uninstall/namecheck-corpus" -max_len=256
exit $status
