#!/bin/sh
# Holds the code to the layers of the README's layout table: a folder of the
# program includes headers only from itself and from folders of lower layers
# (so the folders' include graph has no cycle), and the USES list of its
# CMakeLists.txt names exactly the other folders it includes; a folder's
# private.h (the joints between its own files) is included by no other
# folder of the program. Prints every breach and exits 1 when there is one.
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 2

# "| `lang/` | 3 | ..." rows: folder and layer.
layers=$(sed -n 's/^| `\([a-z0-9]*\)\/` | \([0-9][0-9]*\) |.*/\1 \2/p' README.md)
if [ -z "$layers" ]; then
  echo "README.md: no layer numbers in the layout table"
  exit 2
fi

layer_of() { echo "$layers" | awk -v f="$1" '$1 == f { print $2 }'; }

status=0
for entry in $(echo "$layers" | tr ' ' ':'); do
  folder=${entry%%:*}
  own=${entry##*:}
  if [ ! -f "$folder/CMakeLists.txt" ]; then
    echo "$folder/: in the layout table but no module there"
    status=1
    continue
  fi
  # Every include of another layered folder, with its file and line.
  used=""
  for hit in $(grep -Hn '^#include "[a-z0-9]*/' "$folder"/*.h "$folder"/*.cpp 2>/dev/null |
               sed 's/^\([^:]*:[0-9]*\):#include "\([a-z0-9]*\)\/.*/\1:\2/'); do
    where=${hit%:*}
    other=${hit##*:}
    [ "$other" = "$folder" ] && continue
    theirs=$(layer_of "$other")
    [ -z "$theirs" ] && continue  # res/ and the like: no layer, no code
    if [ "$theirs" -ge "$own" ]; then
      echo "$where: $folder/ (layer $own) includes $other/ (layer $theirs)"
      status=1
    fi
    case " $used " in *" $other "*) ;; *) used="$used $other" ;; esac
  done
  # Another folder's joints stay its own.
  for hit in $(grep -Hn '^#include "[a-z0-9]*/private.h"' "$folder"/*.h "$folder"/*.cpp 2>/dev/null |
               sed 's/^\([^:]*:[0-9]*\):#include "\([a-z0-9]*\)\/.*/\1:\2/'); do
    if [ "${hit##*:}" != "$folder" ]; then
      echo "${hit%:*}: $folder/ includes the private header of ${hit##*:}/"
      status=1
    fi
  done
  # The folder's own list of the modules it links with.
  uses=$(sed -n 's/.*qz_module(.*USES \([^)]*\)).*/\1/p' "$folder/CMakeLists.txt")
  for other in $used; do
    case " $uses " in *" $other "*) ;; *)
      echo "$folder/CMakeLists.txt: includes $other/ but does not name it in USES"
      status=1 ;;
    esac
  done
  for other in $uses; do
    case " $used " in *" $other "*) ;; *)
      echo "$folder/CMakeLists.txt: names $other in USES but includes nothing of it"
      status=1 ;;
    esac
  done
done

# Every module folder has its layer.
for list in */CMakeLists.txt; do
  folder=${list%/CMakeLists.txt}
  grep -q '^qz_module(' "$list" || continue
  if [ -z "$(layer_of "$folder")" ]; then
    echo "$folder/: a module without a layer in README.md's layout table"
    status=1
  fi
done
[ $status -eq 0 ] && echo "layers: every include points down"
exit $status
