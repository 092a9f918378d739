#!/usr/bin/env bash
# Fuzzes the save file's decoder with libFuzzer (clang) under AddressSanitizer and
# UndefinedBehaviorSanitizer, starting from the valid files in tests/fuzz/corpus, for a bounded
# number of inputs (default 500000; `tools/fuzz.sh N` for another count). Any crash, sanitizer
# report, allocation over 64 MB or input slower than 5 s fails the run; libFuzzer keeps the input
# as build-fuzz/crash-*. Prints the number of inputs run.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-500000}
bash tools/install-deps.sh clang libclang-rt-14-dev

out=build-fuzz
mkdir -p "$out"
sources=(tests/fuzz/NrbfReaderFuzz.cpp platform/io/NrbfReader.cpp platform/io/NrbfRecords.cpp
  platform/io/NrbfWriter.cpp platform/io/Files.cpp platform/io/DataFolder.cpp platform/core/Log.cpp
  session/SaveSystem.cpp session/SaveData.cpp)
flags=(-std=c++20 -O1 -g -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
ccache=$(command -v ccache || true)
objects=()
for source in "${sources[@]}"; do
  object="$out/$(basename "${source%.cpp}").o"
  objects+=("$object")
  $ccache clang++ "${flags[@]}" -c "$source" -o "$object" &
done
for job in $(jobs -p); do wait "$job"; done
clang++ "${flags[@]}" "${objects[@]}" -o "$out/nrbf-fuzz"

# libFuzzer adds what it finds to the first folder: a scratch copy keeps the checked-in seeds as
# they are.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp tests/fuzz/corpus/* "$corpus/"
cd "$out"
set +e
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ./nrbf-fuzz -runs="$runs" -max_len=4096 -malloc_limit_mb=64 -rss_limit_mb=2048 -timeout=5 \
  -print_final_stats=1 "$corpus" > fuzz.log 2>&1
status=$?
set -e
grep -E '^(#[0-9]+ +(INITED|DONE)|Done )|stat::number_of_executed_units|stat::peak_rss_mb' fuzz.log || true
if [ "$status" -ne 0 ]; then
  tail -40 fuzz.log
  echo "fuzz: FAILED (exit $status); the input is in $out/crash-* or $out/oom-* or $out/timeout-*"
  exit "$status"
fi
echo "fuzz: $(sed -n 's/^stat::number_of_executed_units: *//p' fuzz.log) inputs, no crashes"
