#!/usr/bin/env bash
# Fuzzes the metadata reader (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) for
# FUZZ_SECONDS seconds (60 by default). Fails on any crash, hang, leak or sanitizer report; the
# input that caused it is left in the build folder. Without clang++ there is nothing to run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz-metadata: clang++ not found, skipped"
  exit 0
fi

mkdir -p "$build/corpus" "$build/seeds"

clang++ -std=c++20 -O1 -g -Isrc -Itests tests/fuzz/make_metadata_seeds.cpp \
  -o "$build/make_metadata_seeds" -ljpeg -lz
"$build/make_metadata_seeds" "$build/seeds"

clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Isrc tests/fuzz/metadata_fuzz.cpp src/metadata/*.cpp -o "$build/metadata_fuzz"

# The target's scratch file lives in a folder of this run's own, gone when it ends.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/maravel-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

"$build/metadata_fuzz" \
  -max_total_time="$seconds" \
  -max_len=65536 \
  -timeout=10 \
  -rss_limit_mb=2048 \
  -dict=tests/fuzz/metadata.dict \
  -artifact_prefix="$build/" \
  -print_final_stats=1 \
  "$build/corpus" "$build/seeds"
