#!/usr/bin/env bash
# Fails when a lower layer of src/ includes a header of a layer built on it:
# what the game and the score server share (src/common) stands below
# everything and includes only the standard library; the engine
# (src/engine), the texts (src/localisation) and the system layer
# (src/platform) are built, read and tested without the front end, the game
# and the shell; the system layer also stands below the engine; the score
# server (server/) includes nothing of the engine, the front end, the game
# or the system layer. Each
# offending include is listed with its file and line.
#
# usage: check-layers.sh [source root]   (default: the tree this script is in)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
src="$root/src"
[ -d "$src/engine" ] || { echo "check-layers: no $src/engine" >&2; exit 2; }

# layer folder (under the root) : top folders (of src, and server) it may
# not include from. The score server shares only src/common and the game's
# text table with the game.
rules=(
  "src/common:engine frontend game app platform localisation server"
  "src/engine:frontend game app server"
  "src/localisation:frontend game app server"
  "src/platform:frontend game app engine localisation server"
  "server:engine frontend game app platform"
)

found=0
for rule in "${rules[@]}"; do
  layer=${rule%%:*}
  forbidden=" ${rule#*:} "
  [ -d "$root/$layer" ] || continue
  # file:line:#include "path" or <path>, every source and header of the layer
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    [[ "${rest#*:}" =~ include[[:space:]]*[\<\"]([^\>\"]*) ]] || continue
    target=${BASH_REMATCH[1]}
    # A quoted include is looked up beside the file first, then from src/.
    dir=${file%/*}
    if [ -e "$dir/$target" ]; then
      resolved=${dir#"$src"/}/$target
    else
      resolved=$target
    fi
    [[ "$resolved" == *..* ]] && resolved=$(realpath -m --relative-to="$src" "$src/$resolved")
    top=${resolved%%/*}
    if [[ "$resolved" == */* && "$forbidden" == *" $top "* ]]; then
      echo "${file#"$root"/}:$line: includes \"$target\" ($layer may not include from $top)"
      found=1
    fi
  done < <(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inc' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]*/' "$root/$layer" || true)
done

if [ "$found" -ne 0 ]; then
  echo "check-layers: a layer includes from a layer above it" >&2
  exit 1
fi
echo "check-layers: src/common, src/engine, src/localisation, src/platform and server include nothing above them"
