#!/usr/bin/env bash
# Builds the frame-parser fuzz target with clang and runs it briefly.
# Usage: run-fuzz.sh SOURCE_DIR BUILD_DIR SECONDS
set -euo pipefail
src=$1
build=$2
seconds=${3:-10}
if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed; the fuzz run is skipped"
  exit 77
fi
cmake -S "$src/tests/fuzz/standalone" -B "$build" -G Ninja \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "${KORVANT_JOBS:-2}"

# New inputs go to a scratch copy; the seeds in the tree stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$src/tests/fuzz/corpus/portframes/"* "$work/"
"$build/fuzz_portframes" "$work" -max_total_time="$seconds" -rss_limit_mb=512 -malloc_limit_mb=64 \
    -max_len=4096 -timeout=10 -print_final_stats=1
