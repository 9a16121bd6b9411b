#!/usr/bin/env bash
# Builds the Windows program with its tests (build/) and the native tools,
# tests and fuzzers of the pure code (build-native/).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QZ_BUILD:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build"
cmake -S "$root" -B "$build-native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build-native"
