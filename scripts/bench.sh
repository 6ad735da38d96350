#!/usr/bin/env bash
# The speed and memory benchmark of qbuild and qunbuild, and of qhelp build
# and qhelp text beside them: builds in release mode, makes a deterministic
# help source of about 60 MB and prints, for each program, the median wall
# time, MB/s, peak resident memory and the ratios to the bench's own I/O
# floor and to lz4 / zstd / gzip at level 1; then qhelp html's export of the
# compiled file beside qhelp text of the same file; then what qhelp view
# reads, searches and keeps in memory; then the line code's
# micro-benchmarks (Google Benchmark) and, with valgrind, its instructions
# per byte. Never part of the tests.
#
#   scripts/bench.sh [RUNS]      (RUNS timed runs per figure, default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh  # the -dev packages the build needs, when missing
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

mb() { awk -v b="$1" -v s="$2" 'BEGIN { printf "%.0f", b / 1e6 / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
have() { command -v "$1" >/dev/null; }

# Jobs: name, standard output, command. They run in turns, one run of each
# per round, so that a change in the machine's load falls on all alike.
names=(); outs=(); cmds=()
job() { names+=("$1"); outs+=("$2"); shift 2; cmds+=("$*"); }

echo
echo "machine: $(nproc) cores, $(uname -m); $runs runs per figure, median wall time"
echo "source: $size bytes, $(grep -c $'^\f' src.txt) chapters"
echo

"$bin/compiler/qbuild" src.txt >/dev/null   # src.HLX for the qunbuild jobs
hlx=$(stat -c %s src.HLX)
job qbuild /dev/null "$bin/compiler/qbuild" src.txt
job "  floor (qbuild I/O)" /dev/null "$bin/bench/io_floor" qbuild src.txt f.HLC f.HLX "$hlx"
tools=()
for tool in lz4 zstd gzip; do
  if have $tool; then
    tools+=($tool)
    job "$tool -1" "src.$tool" $tool -1 -c src.txt
  else
    echo "$tool: not installed, skipped"
  fi
done
job "qhelp build" /dev/null "$bin/cli/qhelp" build -f -o q.HLX src.txt
job qunbuild /dev/null "$bin/decompiler/qunbuild" src.HLX src.out
job "qhelp text" /dev/null "$bin/cli/qhelp" text -f -o q.utf8 src.HLX
job "  floor (qunbuild I/O)" /dev/null "$bin/bench/io_floor" qunbuild src.HLX f.txt "$size"
for tool in "${tools[@]}"; do
  $tool -1 -c src.txt > "src.$tool"
  job "$tool -d" "dec.$tool" $tool -d -c "src.$tool"
done
# Searching: qhelp grep over the compiled file against the text kept with
# zstd and searched with grep, for one fixed string (grep -a: the text
# holds code page 437 bytes, which grep would call binary).
pattern="the file"
printf '#!/bin/sh\nexec "%s" grep -F "%s" src.HLX\n' "$bin/cli/qhelp" "$pattern" > qgrep.sh
job "qhelp grep -F" /dev/null sh qgrep.sh
if have zstd; then
  printf '#!/bin/sh\nzstd -dc src.zstd | grep -a -F "%s"\n' "$pattern" > zgrep.sh
  job "zstd -dc | grep -F" /dev/null sh zgrep.sh
fi
qhelp=$bin/cli/qhelp
job "qhelp html" /dev/null "$qhelp" html src.HLX -o site --force
job "qhelp html --single" /dev/null "$qhelp" html src.HLX -o single --force --single
text_job="qhelp text"  # the export beside the plain text of the same file

for ((r = 0; r < runs; ++r)); do
  for k in "${!names[@]}"; do
    # shellcheck disable=SC2086  # the command's words are meant to split
    "$timer" 1 "${outs[$k]}" -- ${cmds[$k]} >> "times.$k"
  done
done
cmp -s src.txt src.out || { echo "round trip FAILED: src.out differs from src.txt" >&2; exit 1; }
cmp -s src.HLX q.HLX || { echo "qhelp build FAILED: q.HLX differs from qbuild's" >&2; exit 1; }
"$bin/cli/qhelp" source -f -o q.back q.utf8
cmp -s src.txt q.back || { echo "qhelp text | source FAILED: differs from the source" >&2; exit 1; }
declare -A secs kibs cpus
median() { sort -n -k"$1" "$2" | awk -v k="$1" '{ t[NR] = $k } END { print t[int((NR + 1) / 2)] }'; }
for k in "${!names[@]}"; do
  secs[${names[$k]}]=$(median 1 "times.$k")
  cpus[${names[$k]}]=$(median 3 "times.$k")
  kibs[${names[$k]}]=$(awk '$2 > m { m = $2 } END { print m }' "times.$k")
done

printf "%-22s %8s %6s %9s %8s %8s %8s %7s\n" program "wall s" MB/s "peak KiB" "x floor" "cpu s" "x floor" size
row() {  # name floor_name compressed_bytes
  local s=${secs[$1]} c=${cpus[$1]}
  printf "%-22s %8.3f %6s %9s %8s %8.3f %8s %6s%%\n" "$1" "$s" "$(mb "$size" "$s")" "${kibs[$1]}" \
    "$([ -n "$2" ] && ratio "$s" "${secs[$2]}" || echo -)" "$c" \
    "$([ -n "$2" ] && ratio "$c" "${cpus[$2]}" || echo -)" \
    "$(awk -v c="$3" -v s="$size" 'BEGIN { printf "%.1f", 100 * c / s }')"
}
row qbuild "  floor (qbuild I/O)" "$hlx"
row "qhelp build" "  floor (qbuild I/O)" "$hlx"
row "  floor (qbuild I/O)" "" "$hlx"
for tool in "${tools[@]}"; do row "$tool -1" "  floor (qbuild I/O)" "$(stat -c %s "src.$tool")"; done
row qunbuild "  floor (qunbuild I/O)" "$hlx"
row "qhelp text" "  floor (qunbuild I/O)" "$hlx"
row "  floor (qunbuild I/O)" "" "$hlx"
for tool in "${tools[@]}"; do row "$tool -d" "  floor (qunbuild I/O)" "$(stat -c %s "src.$tool")"; done
echo "(x floor: time over the floor's; cpu: user + system time of the process; size: compressed over source size)"
echo
for tool in "${tools[@]}"; do
  echo "wall time qbuild / $tool -1: $(ratio "${secs[qbuild]}" "${secs[$tool -1]}")   qunbuild / $tool -d: $(ratio "${secs[qunbuild]}" "${secs[$tool -d]}")"
done
# qhelp's large-buffer commands beside the fastest usual compressor.
if [[ " ${tools[*]} " == *" zstd "* ]]; then
  echo "wall time qhelp build / zstd -1: $(ratio "${secs[qhelp build]}" "${secs[zstd -1]}")   qhelp text / zstd -d: $(ratio "${secs[qhelp text]}" "${secs[zstd -d]}")"
fi

echo
if have zstd; then
  matches=$(sh qgrep.sh | wc -l); expected=$(sh zgrep.sh | wc -l)
  [ "$matches" = "$expected" ] || { echo "qhelp grep FAILED: $matches lines, grep $expected" >&2; exit 1; }
fi
printf "%-22s %8s %6s %9s %8s\n" search "wall s" MB/s "peak KiB" "cpu s"
for name in "qhelp grep -F" "zstd -dc | grep -F"; do
  [ -n "${secs[$name]:-}" ] || continue
  printf "%-22s %8.3f %6s %9s %8.3f\n" "$name" "${secs[$name]}" "$(mb "$size" "${secs[$name]}")" \
    "${kibs[$name]}" "${cpus[$name]}"
done
have zstd && echo "wall time qhelp grep -F / zstd -dc | grep -F: $(ratio "${secs[qhelp grep -F]}" "${secs[zstd -dc | grep -F]}") (\"$pattern\", $matches lines; MB/s of source text)"

# Reading only what a call needs: the bytes that showing the last chapter
# reads from the compiled file (strace), against the index and that
# chapter's records, which are all it should read.
echo
if have strace; then
  list=$("$bin/cli/qhelp" list src.HLX)
  records_at=$(awk '/^line records/ { print $5 }' <<<"$list")
  last=$(tail -n 1 <<<"$list")
  chapter=$(awk '{ print $1 }' <<<"$last"); at=$(awk '{ print $2 }' <<<"$last")
  # qhelp reads its files by position (pread64).
  strace -o show.strace -e trace=openat,read,pread64 "$bin/cli/qhelp" show --no-pager src.HLX "#$chapter" >/dev/null
  read_bytes=$(awk '/openat\(.*"src.HLX"/ { split($0, r, "= "); fd = r[2] + 0 }
    fd != "" && $0 ~ "^(read|pread64)\\(" fd "," { split($0, r, "= "); n += r[2] } END { print n + 0 }' show.strace)
  chapter_bytes=$((hlx - at)); limit=$((records_at + chapter_bytes))
  echo "show of the last chapter (#$chapter): $read_bytes bytes read of $hlx; index $records_at +" \
    "chapter $chapter_bytes = $limit: $([ "$read_bytes" -le "$limit" ] && echo within || echo OVER)"
else
  echo "strace not found: the bytes that show reads are not counted"
fi

echo
printf "%-22s %8s %9s %8s %s\n" export "wall s" "peak KiB" "cpu s" "x $text_job"
for name in "qhelp html" "qhelp html --single"; do
  printf "%-22s %8.3f %9s %8.3f %s\n" "$name" "${secs[$name]}" "${kibs[$name]}" "${cpus[$name]}" \
    "$(ratio "${secs[$name]}" "${secs[$text_job]}")"
done
printf "%-22s %8.3f %9s %8.3f\n" "$text_job" "${secs[$text_job]}" "${kibs[$text_job]}" "${cpus[$text_job]}"
echo "(site: $(find site -name '*.html' | wc -l) pages, $(du -sm site | cut -f1) MB; single page: $(du -sm single | cut -f1) MB)"

echo
read -r s qb_small_kib c < <("$timer" "$runs" /dev/null -- "$bin/compiler/qbuild" small.txt)
read -r s qu_small_kib c < <("$timer" "$runs" /dev/null -- "$bin/decompiler/qunbuild" small.HLX small.out)
cmp -s small.txt small.out || { echo "round trip FAILED: small.out" >&2; exit 1; }
read -r s hb_small_kib c < <("$timer" "$runs" /dev/null -- "$bin/cli/qhelp" build -f -o q.small.HLX small.txt)
read -r s ht_small_kib c < <("$timer" "$runs" /dev/null -- "$bin/cli/qhelp" text -f -o q.small.utf8 small.HLX)
cmp -s small.HLX q.small.HLX || { echo "qhelp build FAILED: q.small.HLX" >&2; exit 1; }
echo "peak resident memory (KiB):   1 KB source   60 MB source"
printf "  qbuild                    %10s %14s\n" "$qb_small_kib" "${kibs[qbuild]}"
printf "  qunbuild                  %10s %14s\n" "$qu_small_kib" "${kibs[qunbuild]}"
printf "  qhelp build               %10s %14s\n" "$hb_small_kib" "${kibs[qhelp build]}"
printf "  qhelp text                %10s %14s\n" "$ht_small_kib" "${kibs[qhelp text]}"
read -r s html_small_kib c < <("$timer" "$runs" /dev/null -- "$qhelp" html small.HLX -o small_site --force)
printf "  qhelp html                %10s %14s\n" "$html_small_kib" "${kibs[qhelp html]}"

echo
# qhelp view on the 60 MB file: the bytes that opening it and drawing the
# first screen read (from /proc/self/io), a search over the whole file for
# a word it lacks (through the browser, through the reading library alone
# and, where qhelp has it, with qhelp grep matching as the browser's / does:
# a fixed string, its letter case ignored), a search from the first screen
# that ends in the second chapter, and the peak memory of the model and of
# the real program in a terminal, beside the 1 KB file's.
absent=qzxvjw
if "$qhelp" grep "$absent" small.HLX >/dev/null 2>&1; then
  have_grep=1
else
  have_grep=$(($? == 1))  # 1: nothing found; 2: no such command
fi
# grep finds nothing (exit 1), which the timer would take for a failure.
printf '#!/bin/sh\n"%s" grep -F -i "%s" src.HLX\n[ $? -eq 1 ]\n' "$qhelp" "$absent" > qgrep_absent.sh
for ((r = 0; r < runs; ++r)); do
  "$bin/bench/view_bench" src.HLX "$absent" >> view.big
  "$bin/bench/view_bench" small.HLX "$absent" >> view.small
  if ((have_grep)); then
    "$timer" 1 /dev/null -- sh qgrep_absent.sh >> times.grep
  fi
done
figure() { awk -v k="$1" '$1 == k { print $2 }' "$2" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
grep -h '^note' view.big | sort -u || true
echo "qhelp view, first screen of src.HLX ($(figure file_bytes view.big) bytes):" \
  "$(figure first_screen_read view.big) bytes read; index and first chapter:" \
  "$(figure index_and_first_chapter view.big) bytes"
search=$(figure browser_search view.big) library=$(figure library_search view.big)
if ((have_grep)); then
  grep_s=$(median 1 times.grep)
  echo "search of the whole file: view ${search} s, qhelp grep -F -i ${grep_s} s, ratio $(ratio "$search" "$grep_s");" \
    "backward, the library alone: $(figure library_search_backward view.big) s"
else
  echo "search of the whole file: view ${search} s, the library's SearchFile ${library} s," \
    "ratio $(ratio "$search" "$library") (qhelp has no grep command in this build)"
fi
echo "search from the first screen to the second chapter's title, and showing it: $(figure near_search view.big) s," \
  "$(figure near_search_read view.big) bytes read; the first two chapters: $(figure first_two_chapters view.big) bytes"
echo "peak resident memory (KiB):   1 KB file   60 MB file"
printf "  view's model              %10s %12s\n" "$(figure peak_memory view.small)" "$(figure peak_memory view.big)"
if have tmux; then
  # The real program in a terminal: the end of a chapter, the index, a
  # search over the whole file and the last chapter, then its peak.
  view_peak() {  # file chapters
    local sock=qh-bench-$$ pid
    tmux -L "$sock" -f /dev/null new-session -d -x 100 -y 40 \
      "env LANG=C.UTF-8 TERM=screen $qhelp view $1"
    sleep 0.5
    for keys in G i Escape / "$absent" Enter c "#$2" Enter G; do
      tmux -L "$sock" send-keys "$keys"; sleep 0.2
    done
    sleep 1
    pid=$(tmux -L "$sock" display-message -p '#{pane_pid}')
    awk '/VmHWM/ { print $2 }' "/proc/$pid/status"
    tmux -L "$sock" kill-server
  }
  printf "  qhelp view in tmux        %10s %12s\n" "$(view_peak small.HLX 1)" \
    "$(view_peak src.HLX "$(grep -c $'^\f' src.txt)")"
else
  echo "  tmux not found: the real program's memory skipped"
fi

echo
if [ -x "$bin/bench/line_code_bench" ]; then
  "$bin/bench/line_code_bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep -E "Benchmark|median"
else
  echo "Google Benchmark not found: line code micro-benchmarks skipped"
fi

echo
if have valgrind; then
  # The coder's own instructions: callgrind counts only inside PackLine,
  # UnpackLine or WalkLine, and the set-up's calls (REPS = 0) are taken off.
  count() {  # op reps function -> instructions
    valgrind --tool=callgrind --callgrind-out-file=/dev/null \
      --toggle-collect="qh::$3(unsigned char const*, unsigned long, unsigned char*)" \
      "$bin/bench/line_code_count" "$1" "$2" 2>&1 >/dev/null |
      awk '/Collected :/ { print $4 }'
  }
  bytes=$("$bin/bench/line_code_count" pack 0 | awk '{ print $1 }')
  for op in pack unpack walk; do
    case $op in pack) fn=PackLine ;; unpack) fn=UnpackLine ;; walk) fn=WalkLine ;; esac
    base=$(count $op 0 $fn); full=$(count $op 3 $fn)
    echo "$(printf '%-10s' $fn) $(awk -v f="$full" -v b="$base" -v n="$bytes" \
      'BEGIN { printf "%.2f", (f - b) / 3 / n }') instructions per text byte (callgrind)"
  done
else
  echo "valgrind not found: instruction counts skipped"
fi
