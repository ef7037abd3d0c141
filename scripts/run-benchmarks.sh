#!/usr/bin/env bash
# Runs every benchmark program; each prints one line
# "BENCH <name> ours=<n> peer=<n> unit=<unit> speedup=<n>".
set -euo pipefail
build=${1:-build}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export LIBGL_ALWAYS_SOFTWARE=1
shopt -s nullglob
for b in "$build"/bench/bench_*; do
  b=$(realpath "$b")
  [ -x "$b" ] || continue
  if [ -n "${DISPLAY:-}" ]; then (cd "$build/bin" && "$b"); else (cd "$build/bin" && xvfb-run -a -s "-screen 0 1280x1024x24" "$b"); fi
done
