#!/usr/bin/env bash
# Runs every test headless: the whole suite under Xvfb (Mesa's software
# renderer), the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, and each
# fuzz target for a few seconds with leak detection on.
#
# usage: run-tests.sh [BUILD [STAGE...]]
# The stages, all of them by default: xvfb (every test under Xvfb), autoplay
# (the whole-game runs), browser (the score server's pages in headless
# Chromium), asan, tsan, fuzz. The sanitiser and fuzz stages build trees of
# their own below BUILD, and take the files the build's own tools make (the
# language table, the web pages' images, the help) from BUILD, which must be
# built first (make test builds it); each builds only the programs its stage
# runs. JOBS, when set, caps the parallel builds and tests (the machine's
# cores by default).
set -euo pipefail
build=${1:-build}
shift || true
stages=" ${*:-xvfb autoplay browser asan tsan fuzz} "
for stage in $stages; do
  case $stage in
    xvfb|autoplay|browser|asan|tsan|fuzz) ;;
    *) echo "run-tests: unknown stage '$stage' (xvfb autoplay browser asan tsan fuzz)" >&2; exit 2 ;;
  esac
done
want() { [[ "$stages" == *" $1 "* ]]; }
root=$(cd "$(dirname "$0")/.." && pwd)
# What the sanitised and fuzz trees are configured with besides their own
# switches.
stage_tree=(-DTOV_BUILD_DATA=OFF -DTOV_BUILD_BENCH=OFF -DTOV_GENERATED_FROM="$(realpath -m "$build")")
jobs=${JOBS:-$(nproc)}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export LIBGL_ALWAYS_SOFTWARE=1
export GTEST_COLOR=no
# A fatal error prints its text instead of waiting for someone to close a box.
export TOV_NO_DIALOGS=1

run_display() {
  if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ] && [ -z "${TOV_FORCE_XVFB:-}" ]; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
  fi
}

if want xvfb; then
  echo "== tests (Xvfb)"
  run_display ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300
fi

if want autoplay; then
  echo "== whole-game runs (tovmira-autoplay)"
  # The real game from the loader to the hall of fame, played by the autopilot
  # on the stepped clock, each run on an X server of its own and all at once:
  # the same seed twice (identical lines, both to the end), another seed for
  # ten waves (other lines), and one run that can be lost (its score entered).
  autoplay="$build/bin/tovmira-autoplay"
  runs=$(mktemp -d)
  own="$root/scripts/own-display.sh"
  "$own" "$autoplay" --seed 1 --invulnerable >"$runs/same1" 2>"$runs/same1.err" &
  same1=$!
  "$own" "$autoplay" --seed 1 --invulnerable >"$runs/same2" 2>"$runs/same2.err" &
  same2=$!
  "$own" "$autoplay" --seed 2 --invulnerable --waves 10 >"$runs/other" 2>"$runs/other.err" &
  other=$!
  "$own" "$autoplay" --seed 3 >"$runs/mortal" 2>"$runs/mortal.err" &
  mortal=$!
  failed=0
  for run in same1 same2 other mortal; do
    pid=${!run}
    if ! wait "$pid"; then
      echo "autoplay $run exited with an error:"; tail -5 "$runs/$run" "$runs/$run.err"; failed=1
    fi
  done
  autoplay_check() { # what is checked, then the command that checks it
    local what=$1; shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
  }
  autoplay_check "seed 1 reaches the end" grep -q '^END ended ' "$runs/same1"
  autoplay_check "seed 1 again reaches the end" grep -q '^END ended ' "$runs/same2"
  autoplay_check "seed 1 plays 110 waves" test "$(grep -c '^wave ' "$runs/same1")" -eq 110
  autoplay_check "the same seed replays the same game" cmp -s "$runs/same1" "$runs/same2"
  autoplay_check "seed 2 stops after wave 10" test "$(grep -c '^wave ' "$runs/other")" -eq 10
  autoplay_check "another seed plays another game" \
    bash -c '! cmp -s <(grep "^wave " "$1" | head -10) <(grep "^wave " "$2" | head -10)' _ "$runs/same1" "$runs/other"
  autoplay_check "a losable run ends" grep -Eq '^END (ended|game-over) ' "$runs/mortal"
  autoplay_check "a losable run enters its score" grep -Eq 'hall of fame row [0-9]+$' "$runs/mortal.err"
  # A stage setup the drawing layer did not build at start brings the shader
  # compiler's megabytes back, in the middle of the game, to build its program.
  autoplay_check "the game draws only with the programs built at start" \
    bash -c '! grep -q "without a program built at start" "$@"' _ "$runs/same1.err" "$runs/mortal.err"
  rm -rf "$runs"
  [ "$failed" -eq 0 ] || exit 1
fi

if want browser; then
  echo "== the score server's pages in a real browser"
  # Debian's Selenium belongs to the system's Python, whatever comes first
  # on PATH. The screenshots stay in BUILD/browser.
  /usr/bin/python3 "$root/tests/server/browser/browser_test.py" "$build/bin/tovmira-server" \
    "$build/tests/tov-record-maker" "$root/assets/lang" "$build/browser"
fi

if want asan || want tsan || want fuzz; then
  # What those trees take from BUILD, made anew if a source changed since.
  cmake --build "$build" -j "$jobs" --target tov_generated
fi

if want asan; then
  echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  asan="$build/asan"
  cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOV_SANITIZE=ON "${stage_tree[@]}" >/dev/null
  # The unit tests, and the one windowed program whose shutdown tests follow.
  cmake --build "$asan" -j "$jobs" --target tov_unit_tests test_app_shell_display
  # The data tests skip where no data was generated; only the windowed stage
  # below borrows the data, and gives it back.
  rm -f "$asan/bin/Tovmira.dat"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
  LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$asan" -j "$jobs" -L unit --output-on-failure --timeout 600

  echo "== windowed shutdown tests under AddressSanitizer's leak check"
  # They read the game's data, which the sanitised build does not generate.
  ln -sf "$(realpath "$build")/bin/Tovmira.dat" "$asan/bin/Tovmira.dat"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
  LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$asan" -j "$jobs" -R "^ShellShutdown[.]" --output-on-failure --timeout 600
  rm -f "$asan/bin/Tovmira.dat"
fi

if want tsan && find "$root/tests" -type d -name tsan | grep -q .; then
  echo "== threaded tests under ThreadSanitizer"
  tsan="$build/tsan"
  cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOV_TSAN=ON "${stage_tree[@]}" >/dev/null
  cmake --build "$tsan" -j "$jobs" --target tov_tsan_tests
  # tsan.supp names the one library race, with a program that shows it.
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp \
    ctest --test-dir "$tsan" -j "$jobs" -L tsan --output-on-failure --timeout 600
fi

if want fuzz && ls "$root"/tests/fuzz/*.cpp >/dev/null 2>&1; then
  echo "== fuzz targets (bounded)"
  fuzz="$build/fuzz"
  CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOV_FUZZ=ON \
    "${stage_tree[@]}" >/dev/null
  cmake --build "$fuzz" -j "$jobs" --target tov_fuzzers
  for f in "$fuzz"/fuzz/fuzz_*; do
    name=$(basename "$f"); name=${name#fuzz_}
    corpus="$root/tests/fuzz/corpus/$name"
    work=$(mktemp -d)
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
    echo "-- $name"
    # Leak detection on: a leak of ours fails the run; the one library leak
    # is named, with how to show it, in fuzz-lsan.supp (which needs the
    # full stacks).
    ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 \
    LSAN_OPTIONS=suppressions=$root/scripts/fuzz-lsan.supp:print_suppressions=0 \
      "$f" -max_total_time="${TOV_FUZZ_SECONDS:-10}" -rss_limit_mb=2048 \
      -print_final_stats=0 "$work" 2>"$work.log" || { tail -50 "$work.log"; exit 1; }
    rm -rf "$work" "$work.log"
  done
fi
echo "== all tests passed ($(echo $stages))"
