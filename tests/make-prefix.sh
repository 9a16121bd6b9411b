#!/usr/bin/env bash
# Boots a template Wine prefix once (about 20 s); later calls return at once.
#   make-prefix.sh <folder> <win64|win32>
set -u
dir=$1 arch=$2
[ -f "$dir/.ready" ] && exit 0
mkdir -p "$(dirname "$dir")"
exec 9>"$dir.lock"
flock 9
[ -f "$dir/.ready" ] && exit 0
rm -rf "$dir"
# shellcheck source=scripts/wine-session.sh
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/scripts/wine-session.sh"
wine_prefix "$dir" "$arch"
wineboot -i </dev/null >/dev/null 2>&1
# Without a window manager Wine waits up to 2 s whenever a window hides.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
wineserver -w
# Wine links the user's Desktop, Documents, ... to the host's home folder;
# tests must write links into the prefix, not onto the host.
for link in "$dir"/drive_c/users/*/*; do
  if [ -L "$link" ]; then rm -f "$link"; mkdir -p "$link"; fi
done
[ -f "$dir/system.reg" ] || { echo "make-prefix: wineboot failed for $dir" >&2; exit 1; }
touch "$dir/.ready"
