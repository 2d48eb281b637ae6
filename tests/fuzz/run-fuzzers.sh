#!/usr/bin/env bash
# Builds the fuzzers with clang++ in build/fuzz and runs each for SECONDS
# (default 60). New inputs gather in build/fuzz/corpus/<fuzzer>; crashes land
# in build/fuzz/findings. Exits non-zero when a fuzzer finds a fault.
#   --build-only  build them and run none (the test run builds them first)
#   --seeds   start from the committed seeds alone, in a corpus of the run's
#             own that is dropped afterwards: a bounded run whose time does
#             not grow with what long runs gathered (a fuzzer runs its whole
#             corpus once before its time starts to count)
# Needs clang and libclang-rt-14-dev (libFuzzer), besides the usual build tools.
set -euo pipefail

fresh=false
build_only=false
if [ "${1:-}" = --build-only ]; then
  build_only=true
  shift
fi
if [ "${1:-}" = --seeds ]; then
  fresh=true
  shift
fi
seconds="${1:-60}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 [--build-only | --seeds] [SECONDS]" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build/fuzz"
seeds="$root/tests/fuzz/seeds"
dicts="$root/tests/fuzz/dicts"

fuzzers=(bmp_fuzzer ini_fuzzer settings_fuzzer song_title_fuzzer event_script_fuzzer spectrum_fuzzer audio_fuzzer)

# The largest input each fuzzer makes (the others guess it from their seeds;
# the settings fuzzer favours its faster inputs, as a long font list is slow),
# and the words of its format when there is a dictionary of them.
options() {
  case "$1" in
    settings_fuzzer) echo "-max_len=8192 -entropic_scale_per_exec_time=1" ;;
    song_title_fuzzer) echo "-max_len=600" ;;
    event_script_fuzzer) echo "-max_len=4096" ;;
    spectrum_fuzzer) echo "-max_len=5000" ;;
    audio_fuzzer) echo "-max_len=16384" ;;
  esac
  if [ -f "$dicts/${1%_fuzzer}.dict" ]; then echo "-dict=$dicts/${1%_fuzzer}.dict"; fi
}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DSELV_FUZZ=ON -DSELV_SANITIZE=ON \
  -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build" --target "${fuzzers[@]}" audio_seed_writer | { grep -v -e '^\[' -e '^ninja: no work to do' || true; }
if $build_only; then exit 0; fi

corpora="$build/corpus"
if $fresh; then
  corpora=$(mktemp -d)
  trap 'rm -rf "$corpora"' EXIT
fi

status=0
for fuzzer in "${fuzzers[@]}"; do
  corpus="$corpora/$fuzzer"
  findings="$build/findings/$fuzzer"
  mkdir -p "$corpus" "$findings"
  log="$build/$fuzzer.log"
  # The time shown is the whole run's: the corpus's first pass comes on top.
  started=$SECONDS
  # A single input that runs for 20 s counts as a hang.
  # shellcheck disable=SC2046
  if "$build/fuzzers/$fuzzer" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
      $(options "$fuzzer") -artifact_prefix="$findings/" "$corpus" "$seeds/${fuzzer%_fuzzer}" >"$log" 2>&1; then
    runs=$(grep -o 'number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    echo "$fuzzer: $((SECONDS - started))s, $runs inputs, no fault"
  else
    tail -n 40 "$log" >&2
    echo "!! $fuzzer found a fault; see $findings and $log" >&2
    status=1
  fi
done
exit $status
