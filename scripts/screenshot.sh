#!/usr/bin/env bash
# Saves a PNG of an X display, or of one window on it.
#   screenshot.sh <display> <out.png> [window title]
# With a title, the picture is cut to the first visible window whose title
# is exactly that text (Wine draws its own frame when no window manager
# runs, so the cut includes caption and border).
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 <display> <out.png> [window title]" >&2
  exit 2
fi
export DISPLAY=$1
out=$2
title=${3:-}
mkdir -p "$(dirname "$out")"

if [ -z "$title" ]; then
  exec import -window root "$out"
fi

# xdotool takes a regular expression; match the title literally.
# shellcheck disable=SC2016  # the sed expression is meant literally
pattern="^$(printf '%s' "$title" | sed 's/[][\.*^$(){}?+|/]/\\&/g')\$"
id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1 || true)
if [ -z "$id" ]; then
  echo "screenshot: no visible window titled \"$title\" on $DISPLAY" >&2
  exit 1
fi
info=$(xwininfo -id "$id")
x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
w=$(sed -n 's/^ *Width: *//p' <<<"$info")
h=$(sed -n 's/^ *Height: *//p' <<<"$info")
# Keep the rectangle on the screen.
[ "$x" -lt 0 ] && { w=$((w + x)); x=0; }
[ "$y" -lt 0 ] && { h=$((h + y)); y=0; }
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out"
