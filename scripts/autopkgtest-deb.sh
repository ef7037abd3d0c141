#!/usr/bin/env bash
# Runs the package's own tests (debian/tests) on the package that
# scripts/build-deb.sh left in OUT_DIR, with autopkgtest's null runner:
# the testbed is this machine, on which autopkgtest installs the package
# and the tests' dependencies (as root; through sudo otherwise). A package
# that was not installed before is purged again afterwards, whatever the
# outcome; one that was stays, at the version just built.
#
# usage: autopkgtest-deb.sh OUT_DIR
# Leaves autopkgtest's logs and each test's output in OUT_DIR/autopkgtest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: autopkgtest-deb.sh OUT_DIR}
out=$(cd "$out" && pwd)
debs=("$out"/tovmira_*.deb)
if [ ! -e "${debs[0]}" ]; then
  echo "autopkgtest-deb: no package in $out (make deb builds it)" >&2
  exit 1
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

installed() { dpkg-query -W -f='${Status}' tovmira 2>/dev/null | grep -q 'install ok installed'; }
was_installed=0
if installed; then was_installed=1; fi

# The tests read nothing of the source but debian/, so a copy of that is
# their source tree: the null runner copies the tree it is given.
tests=$(mktemp -d)
# shellcheck disable=SC2317 # called by the trap
cleanup() {
  rm -rf "$tests"
  if [ "$was_installed" -eq 0 ] && installed; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq tovmira >/dev/null
  fi
}
trap cleanup EXIT
cp -r "$root/debian" "$tests/"

results="$out/autopkgtest"
$sudo rm -rf "$results"
start=$(date +%s)
status=0
$sudo autopkgtest --output-dir "$results" "${debs[@]}" "$tests/" -- null || status=$?
echo "autopkgtest-deb: status $status in $(( $(date +%s) - start )) s (logs in $results)"
exit "$status"
