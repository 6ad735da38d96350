#!/usr/bin/env bash
# The speed and memory benchmark of qbuild and qunbuild: builds in release
# mode, makes a deterministic help source of about 60 MB and prints, for
# both programs, the median wall time, MB/s, peak resident memory and the
# ratios to the bench's own I/O floor and to lz4 / zstd / gzip at level 1;
# then the line code's micro-benchmarks (Google Benchmark) and, with
# valgrind, its instructions per byte. Never part of the tests.
#
#   scripts/bench.sh [RUNS]      (RUNS timed runs per figure, default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
jobs=$(nproc); [ "$jobs" -gt 4 ] && jobs=4
build=build/bench
data=$build/data
size=60000000

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQH_BENCH=ON -DQH_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
bin=$(pwd)/$build
timer=$bin/bench/bench_time

rm -rf "$data" && mkdir -p "$data"
cd "$data"
"$bin/bench/gen_help_source" src.txt "$size" 1
"$bin/bench/gen_help_source" small.txt 1024 1

# time NAME OUT -- COMMAND...: "seconds peak_kib" of RUNS runs, stdout to OUT.
time_of() { local out=$1; shift; "$timer" "$runs" "$out" "$@"; }
mb() { awk -v b="$1" -v s="$2" 'BEGIN { printf "%.0f", b / 1e6 / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
have() { command -v "$1" >/dev/null; }

echo
echo "machine: $(nproc) cores, $(uname -m); $runs runs per figure, median wall time"
echo "source: $size bytes, $(grep -c $'^\f' src.txt) chapters"
echo

read -r qb_s qb_kib < <(time_of /dev/null -- "$bin/compiler/qbuild" src.txt)
hlx=$(stat -c %s src.HLX)
read -r qbf_s qbf_kib < <(time_of /dev/null -- "$bin/bench/io_floor" qbuild src.txt f.HLC f.HLX "$hlx")
read -r qu_s qu_kib < <(time_of /dev/null -- "$bin/decompiler/qunbuild" src.HLX src.out)
cmp -s src.txt src.out || { echo "round trip FAILED: src.out differs from src.txt" >&2; exit 1; }
read -r quf_s quf_kib < <(time_of /dev/null -- "$bin/bench/io_floor" qunbuild src.HLX f.txt "$size")

printf "%-22s %9s %8s %9s %9s %8s\n" program seconds MB/s "peak KiB" "x floor" "ratio"
row() {  # name seconds kib floor_seconds compressed_bytes
  printf "%-22s %9.3f %8s %9s %9s %7s%%\n" "$1" "$2" "$(mb "$size" "$2")" "$3" \
    "$([ -n "$4" ] && ratio "$2" "$4" || echo -)" \
    "$(awk -v c="$5" -v s="$size" 'BEGIN { printf "%.1f", 100 * c / s }')"
}
row "qbuild" "$qb_s" "$qb_kib" "$qbf_s" "$hlx"
row "  floor (qbuild I/O)" "$qbf_s" "$qbf_kib" "" "$hlx"
declare -A comp_s
for tool in lz4 zstd gzip; do
  if have $tool; then
    read -r s kib < <(time_of "src.$tool" -- $tool -1 -c src.txt)
    comp_s[$tool]=$s
    row "$tool -1" "$s" "$kib" "$qbf_s" "$(stat -c %s "src.$tool")"
  else
    echo "$tool -1: not installed, skipped"
  fi
done
row "qunbuild" "$qu_s" "$qu_kib" "$quf_s" "$hlx"
row "  floor (qunbuild I/O)" "$quf_s" "$quf_kib" "" "$hlx"
declare -A dec_s
for tool in lz4 zstd gzip; do
  if have $tool; then
    read -r s kib < <(time_of "dec.$tool" -- $tool -d -c "src.$tool")
    dec_s[$tool]=$s
    row "$tool -d" "$s" "$kib" "$quf_s" "$(stat -c %s "src.$tool")"
  fi
done
echo "(x floor: wall time over the floor's; ratio: compressed size over source size)"
echo
for tool in lz4 zstd gzip; do
  [ -n "${comp_s[$tool]:-}" ] || continue
  echo "qbuild / $tool -1 compress: $(ratio "$qb_s" "${comp_s[$tool]}")   qunbuild / $tool -d: $(ratio "$qu_s" "${dec_s[$tool]}")"
done

echo
read -r s qb_small_kib < <(time_of /dev/null -- "$bin/compiler/qbuild" small.txt)
read -r s qu_small_kib < <(time_of /dev/null -- "$bin/decompiler/qunbuild" small.HLX small.out)
cmp -s small.txt small.out || { echo "round trip FAILED: small.out" >&2; exit 1; }
echo "peak resident memory (KiB):   1 KB source   60 MB source"
printf "  qbuild                    %10s %14s\n" "$qb_small_kib" "$qb_kib"
printf "  qunbuild                  %10s %14s\n" "$qu_small_kib" "$qu_kib"

echo
if [ -x "$bin/bench/line_code_bench" ]; then
  "$bin/bench/line_code_bench" --benchmark_min_time=0.5 2>/dev/null
else
  echo "Google Benchmark not found: line code micro-benchmarks skipped"
fi

echo
if have valgrind; then
  # The coder's own instructions: callgrind counts only inside PackLine or
  # UnpackLine, and the set-up's calls (REPS = 0) are taken off.
  count() {  # op reps -> instructions
    valgrind --tool=callgrind --callgrind-out-file=/dev/null \
      --toggle-collect='qh::PackLine(unsigned char const*, unsigned long, unsigned char*)' \
      --toggle-collect='qh::UnpackLine(unsigned char const*, unsigned long, unsigned char*)' \
      "$bin/bench/line_code_count" "$1" "$2" 2>&1 >/dev/null |
      awk '/Collected :/ { print $4 }'
  }
  bytes=$("$bin/bench/line_code_count" pack 0 | awk '{ print $1 }')
  for op in pack unpack; do
    base=$(count $op 0); full=$(count $op 3)
    name=$([ $op = pack ] && echo "PackLine  " || echo "UnpackLine")
    echo "$name $(awk -v f="$full" -v b="$base" -v n="$bytes" \
      'BEGIN { printf "%.2f", (f - b) / 3 / n }') instructions per text byte (callgrind)"
  done
else
  echo "valgrind not found: instruction counts skipped"
fi
