#!/usr/bin/env bash
# Builds the Debian package with the distribution's own tools, from a copy
# of the tree: dpkg-buildpackage writes its results beside the source
# folder, and the copy keeps them inside the build folder.
#
# usage: build-deb.sh OUT_DIR [JOBS]
# Leaves OUT_DIR/tovmira_<version>_<arch>.deb and
# tovmira-server_<version>_<arch>.deb with their .changes and .buildinfo.
# DEB_BUILD_OPTIONS is passed on (nocheck skips the tests).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: build-deb.sh OUT_DIR [JOBS]}
jobs=${2:-$(nproc)}
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
mkdir -p "$out"
out=$(cd "$out" && pwd)
source="$out/tovmira-$version"
rm -rf "$source" "$out"/tovmira_* "$out"/tovmira-dbgsym_* "$out"/tovmira-server_* "$out"/tovmira-server-dbgsym_*
mkdir -p "$source"

# The build folder that holds OUT_DIR, when it lies in the checkout: none
# of it goes into the copy, whether git ignores it or not (make BUILD=other).
build_folder=$(realpath -m --relative-to="$root" "$out/..")
case $build_folder in ..|../*|.) build_folder="" ;; esac

# The files of the checkout (committed or not, less what git ignores), or
# without git everything but the build folders.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    (cd "$root" && xargs -0 -r sh -c 'skip=$1; shift; for f; do
        case $f in "$skip"/*) [ -n "$skip" ] && continue ;; esac
        [ -e "$f" ] || [ -L "$f" ] && printf "%s\0" "$f"; done' _ "$build_folder") |
    tar -C "$root" --null -T - -cf - | tar -C "$source" -xf -
else
  tar -C "$root" --exclude=./build --exclude='./build-*' ${build_folder:+--exclude="./$build_folder"} -cf - . |
    tar -C "$source" -xf -
fi

cd "$source"
start=$(date +%s)
dpkg-buildpackage -us -uc -b -J"$jobs"
echo "build-deb: $(echo "$out"/tovmira_*.deb "$out"/tovmira-server_*.deb) in $(( $(date +%s) - start )) s"
cd "$out"
rm -rf "$source"
