#!/usr/bin/env bash
# Installs what is missing, builds Maravel and runs every test, headless.
# The first build is made with GCC. A second, with Clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, runs the tests again (set MARAVEL_SANITIZE=0 to skip it), so that
# neither compiler drifts; a third, with GCC and ThreadSanitizer, runs the tests of the code that
# splits work over threads: the platform layer, the image effects and movie assembly (set
# MARAVEL_TSAN=0 to skip it). A warning of the project's own code fails these builds, not a
# user's build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)

# No test may touch a real user's files: fresh home, preferences and temporary folders.
# No dot in its name: the photo naming rules read a folder's dot as the start of an extension.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/maravel-test-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Open to pass through (not to list): a test's ssh server serves a folder in it as another user.
chmod 711 "$scratch"
mkdir -p "$scratch/home" "$scratch/config" "$scratch/tmp"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" TMPDIR="$scratch/tmp"
export QT_QPA_PLATFORM=offscreen

# Each stage says how long it took, so that CI's time can be watched as the project grows.
stage_start=$SECONDS
stage_done() {
  echo "== $1: $((SECONDS - stage_start)) s (total $SECONDS s, $jobs jobs)"
  stage_start=$SECONDS
}

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DMARAVEL_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  stage_done "$dir: build"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
  stage_done "$dir: tests"
}

# A short fuzz run of the metadata reader, which reads hostile files (skipped without clang).
if [ "${MARAVEL_FUZZ:-1}" != "0" ]; then
  FUZZ_SECONDS=${FUZZ_SECONDS:-60} bash scripts/fuzz-metadata.sh > "$scratch/fuzz.log" 2>&1 || {
    tail -n 60 "$scratch/fuzz.log"; echo "metadata fuzz run failed"; exit 1; }
  grep -E "^(Done|stat::number_of_executed_units)" "$scratch/fuzz.log" || true
  stage_done "metadata fuzz run"
fi

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++

if [ "${MARAVEL_SANITIZE:-1}" != "0" ]; then
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_suite build-asan-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DMARAVEL_SANITIZE=ON \
    -DMARAVEL_BUILD_BENCH=OFF
fi

if [ "${MARAVEL_TSAN:-1}" != "0" ]; then
  # Tests start child processes (ffmpeg, ImageMagick) from a process whose Qt threads are alive;
  # the child only runs exec, so ThreadSanitizer need not end it for being a multi-threaded fork.
  export TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 suppressions=$PWD/tests/tsan.supp"
  cmake -S . -B build-tsan -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARAVEL_TSAN=ON \
    -DMARAVEL_BUILD_BENCH=OFF -DMARAVEL_WERROR=ON
  cmake --build build-tsan -j "$jobs" --target test_framework test_effects test_movie
  stage_done "build-tsan: build"
  # Every suite runs, those that start ffmpeg before building a movie included (the main window
  # lists its encoders): in this build the layer starts children as forks, which the checker
  # follows (src/framework/core/ThreadCheckerChildren.cpp).
  ctest --test-dir build-tsan -j "$jobs" --output-on-failure --timeout 900 -L '^(framework|effects|movie)$'
  stage_done "build-tsan: tests"
fi
