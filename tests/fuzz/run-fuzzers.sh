#!/usr/bin/env bash
# Builds the fuzzers with clang++ in build/fuzz and runs each for SECONDS
# (default 60). New inputs gather in build/fuzz/corpus/<fuzzer>; crashes land
# in build/fuzz/findings. Exits non-zero when a fuzzer finds a fault.
# Needs clang and libclang-rt-14-dev (libFuzzer), besides the usual build tools.
set -euo pipefail

seconds="${1:-60}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build/fuzz"
seeds="$root/tests/fuzz/seeds"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DSELV_FUZZ=ON -DSELV_SANITIZE=ON >/dev/null
cmake --build "$build" --target bmp_fuzzer ini_fuzzer | { grep -v '^\[' || true; }

status=0
for fuzzer in bmp_fuzzer ini_fuzzer; do
  corpus="$build/corpus/$fuzzer"
  findings="$build/findings/$fuzzer"
  mkdir -p "$corpus" "$findings"
  log="$build/$fuzzer.log"
  if "$build/fuzzers/$fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" "$seeds/${fuzzer%_fuzzer}" >"$log" 2>&1; then
    runs=$(grep -o 'number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    echo "$fuzzer: ${seconds}s, $runs inputs, no fault"
  else
    tail -n 40 "$log" >&2
    echo "!! $fuzzer found a fault; see $findings and $log" >&2
    status=1
  fi
done
exit $status
