#!/usr/bin/env bash
# copy-prefix.sh <template> <prefix>: a private prefix from a booted
# template. Hard links share the big system folders; the registry files and
# the user folders are real copies, since those are what a run changes.
set -u
template=$1
prefix=$2
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
cp -al "$template" "$prefix" || exit 1
for f in "$template"/*.reg; do cp --remove-destination "$f" "$prefix/" || exit 1; done
for d in users ProgramData "Program Files" "Program Files (x86)"; do
  if [ -e "$template/drive_c/$d" ]; then
    rm -rf "$prefix/drive_c/$d"
    cp -a "$template/drive_c/$d" "$prefix/drive_c/$d" || exit 1
  fi
done
