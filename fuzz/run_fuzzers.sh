#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (with ASan and UBSan)
# and fuzzes each for SECONDS (default 30), starting from its committed seed
# corpus. New inputs gather in build/fuzz/corpus/NAME, crashes in
# build/fuzz/crashes/. The committed corpus is only read.
#
#   fuzz/run_fuzzers.sh [SECONDS] [TARGET...]
#
# Installs clang where it is missing; without clang or its fuzzer runtime
# it says so and ends with exit 1, as a crash does.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh  # the -dev packages the build needs, when missing
seconds=${1:-30}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(unpack_fuzzer pack_round_trip_fuzzer qunbuild_fuzzer build_round_trip_fuzzer
  text_source_fuzzer browser_fuzzer)
jobs=$(nproc)
((jobs > 4)) && jobs=4

cxx=${CXX_FUZZ:-clang++}
if ! command -v "$cxx" >/dev/null; then
  [[ $cxx == clang++ ]] && scripts/install_packages.sh clang
  command -v "$cxx" >/dev/null || { echo "error: $cxx is not installed" >&2; exit 1; }
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/p.cc"
if ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe/p.cc" -o "$probe/p" 2>/dev/null; then
  echo "error: $cxx has no libFuzzer runtime (-fsanitize=fuzzer)" >&2
  exit 1
fi

build=build/fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQH_FUZZ=ON -DQH_TESTS=OFF >/dev/null || exit 1
cmake --build "$build" -j"$jobs" --target "${targets[@]}" >/dev/null || exit 1

status=0
mkdir -p "$build/crashes"
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$target-" "$corpus" "fuzz/corpus/$target" \
    >"$build/$target.log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log")
  if ((rc != 0)); then
    echo "$target: FAILED (exit $rc), see $build/$target.log and $build/crashes/"
    grep -E 'ERROR|check failed|SUMMARY' "$build/$target.log" | head -n 5
    status=1
  else
    echo "$target: ${runs:-?} executions in ${seconds}s, corpus $(ls "$corpus" | wc -l) inputs, no failure"
  fi
done
exit $status
