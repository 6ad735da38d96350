#!/usr/bin/env bash
# The speed and memory benchmark of qbuild and qunbuild, and of qhelp build,
# text, grep and html beside them, on two kinds of text: help screens (a
# deterministic source of 60 MB, lines of 55 characters on average) and
# rendered manual pages (42 MB, short lines, many of them empty). Builds in
# release mode and prints, for each kind, the median wall time, MB/s, peak
# resident memory and the ratios to the I/O floors, to lz4 /
# zstd / gzip at level 1 and to cat and grep, every command of both kinds
# in turns in one invocation; then what qhelp show and view read, search
# and keep in memory; then the line code's micro-benchmarks (Google
# Benchmark) and, with valgrind, the instructions per byte of the coders
# and of qbuild and qunbuild. Never part of the tests.
#
# The floor of qbuild and of qunbuild is their own file calls and nothing
# else: each program runs once under strace, untimed, in a folder of its
# own (floor.KIND), bench/file_calls.awk turns the log into a list of calls
# and io_floor replays the list there, in the timed turns. Once, on the 1 KB
# source and on a 6 MB one, the replay's own strace log must give the same
# list, or the bench fails. The older floors (io_floor qbuild / qunbuild:
# reads and writes in even pieces of the same total) are printed beside.
#
#   scripts/bench.sh [RUNS]      (RUNS timed runs per figure, default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh  # the -dev packages the build needs, when missing
command -v strace >/dev/null || scripts/install_packages.sh strace  # the floors' calls
root=$(pwd)
runs=${1:-5}
jobs=$(nproc); [ "$jobs" -gt 4 ] && jobs=4
build=build/bench
data=$build/data
kinds=(long short)
declare -A size=([long]=60000000 [short]=42000000) gen=([long]=help [short]=manual)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQH_BENCH=ON -DQH_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
bin=$(pwd)/$build
timer=$bin/bench/bench_time
qhelp=$bin/cli/qhelp

rm -rf "$data" && mkdir -p "$data"
cd "$data"
for kind in "${kinds[@]}"; do
  "$bin/bench/gen_help_source" "$kind.txt" "${size[$kind]}" 1 "${gen[$kind]}"
done
"$bin/bench/gen_help_source" small.txt 1024 1
"$bin/bench/gen_help_source" mid6mb.txt 6000000 1 help

mb() { awk -v b="$1" -v s="$2" 'BEGIN { printf "%.0f", b / 1e6 / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
have() { command -v "$1" >/dev/null; }
script() {  # file command: a shell script, for a pipeline or a redirection
  printf '#!/bin/sh\n%s\n' "$2" > "$1"
}

# The exact floors. The calls on files that strace is to show (?: where the
# machine has the call); file_calls.awk refuses those the replay cannot make.
file_calls=
for call in openat open creat read write pread64 pwrite64 readv writev lseek close \
  unlink unlinkat rename renameat renameat2 newfstatat fstat stat lstat \
  ftruncate fsync fdatasync fchmod fchown link linkat symlink; do
  file_calls+="${file_calls:+,}?$call"
done
calls_of() {  # folder list command...: the command's file calls when run in folder
  local folder=$1 list=$2
  shift 2
  (cd "$folder" && strace -f -qq -o calls.strace -e trace="$file_calls" "$@" >/dev/null)
  awk -f "$root/bench/file_calls.awk" "$folder/calls.strace" > "$list"
}
floor_lists() {  # source: floor.STEM/ and the lists qbuild.STEM.calls, qunbuild.STEM.calls
  local stem=${1%.txt} dir=floor.${1%.txt}
  rm -rf "$dir" && mkdir "$dir"
  ln "$1" "$dir/$1" 2>/dev/null || cp "$1" "$dir/$1"
  # Each output there already, as in the timed turns after the first.
  (cd "$dir" && "$bin/compiler/qbuild" "$1" >/dev/null &&
    "$bin/decompiler/qunbuild" "$stem.HLX" "$stem.out" >/dev/null)
  calls_of "$dir" "qbuild.$stem.calls" "$bin/compiler/qbuild" "$1"
  calls_of "$dir" "qunbuild.$stem.calls" "$bin/decompiler/qunbuild" "$stem.HLX" "$stem.out"
}
replay() {  # program stem: the floor's command
  echo "$bin/bench/io_floor replay $PWD/$1.$2.calls floor.$2"
}
for src in small.txt mid6mb.txt; do
  floor_lists "$src"
  for program in qbuild qunbuild; do
    list=$program.${src%.txt}.calls
    # shellcheck disable=SC2046  # the command's words are meant to split
    strace -f -qq -o replay.strace -e trace="$file_calls" $(replay "$program" "${src%.txt}") >/dev/null
    awk -f "$root/bench/file_calls.awk" replay.strace > "replay.$list"
    cmp -s "$list" "replay.$list" || {
      echo "floor FAILED: the replay of $list makes other calls than $program on $src:" >&2
      diff "$list" "replay.$list" | head -n 20 >&2
      exit 1
    }
  done
done

# Jobs: name, standard output, command. They run in turns, one run of each
# per round, so that a change in the machine's load falls on all alike.
names=(); outs=(); cmds=()
job() { names+=("$1"); outs+=("$2"); shift 2; cmds+=("$*"); }

echo
echo "machine: $(nproc) cores, $(uname -m); $runs runs per figure, median wall time"
tools=()
for tool in lz4 zstd gzip; do
  if have $tool; then tools+=($tool); else echo "$tool: not installed, skipped"; fi
done
pattern="the file"
declare -A hlx
for kind in "${kinds[@]}"; do
  src=$kind.txt
  echo "$kind source: ${size[$kind]} bytes, $(wc -l < "$src") lines, $(grep -c $'^\f' "$src") chapters"
  "$bin/compiler/qbuild" "$src" >/dev/null   # $kind.HLX for the reading jobs
  hlx[$kind]=$(stat -c %s "$kind.HLX")
  "$qhelp" text -f -o "$kind.plain" "$kind.HLX"   # the plain text that cat and grep read
  job "$kind qbuild" /dev/null "$bin/compiler/qbuild" "$src"
  floor_lists "$src"
  job "$kind floor (qbuild's calls)" /dev/null "$(replay qbuild "$kind")"
  job "$kind floor (qbuild I/O, even pieces)" /dev/null "$bin/bench/io_floor" qbuild "$src" f.HLC f.HLX "${hlx[$kind]}"
  for tool in "${tools[@]}"; do
    job "$kind $tool -1" "$kind.$tool" $tool -1 -c "$src"
  done
  job "$kind qhelp build" /dev/null "$qhelp" build -f -o "q.$kind.HLX" "$src"
  # The same help as UTF-8 text with LF ends (qhelp text's output), as a
  # source edited today is: read through the conversion, which build
  # chooses after its look at the bytes (and says so on standard error).
  script "utf8build.$kind.sh" "exec \"$qhelp\" build -f -o u.$kind.HLX $kind.plain 2>/dev/null"
  job "$kind qhelp build of UTF-8" /dev/null sh "utf8build.$kind.sh"
  script "cat.$kind.sh" "cat $src > cat.$kind.out"
  job "$kind cat source" /dev/null sh "cat.$kind.sh"
  job "$kind qunbuild" /dev/null "$bin/decompiler/qunbuild" "$kind.HLX" "$kind.out"
  job "$kind floor (qunbuild's calls)" /dev/null "$(replay qunbuild "$kind")"
  job "$kind floor (qunbuild I/O, even pieces)" /dev/null "$bin/bench/io_floor" qunbuild "$kind.HLX" f.txt "${size[$kind]}"
  for tool in "${tools[@]}"; do
    $tool -1 -c "$src" > "$kind.$tool"
    job "$kind $tool -d" "dec.$kind.$tool" $tool -d -c "$kind.$tool"
  done
  job "$kind qhelp text" /dev/null "$qhelp" text -f -o "q.$kind.utf8" "$kind.HLX"
  script "catplain.$kind.sh" "cat $kind.plain > catplain.$kind.out"
  job "$kind cat text" /dev/null sh "catplain.$kind.sh"
  # Searching one fixed string: qhelp grep over the compiled file against
  # grep over the plain text (grep -a: it holds box characters).
  script "qgrep.$kind.sh" "exec \"$qhelp\" grep -F \"$pattern\" $kind.HLX"
  # (Into a file: grep stops at the first match when its output is /dev/null.)
  job "$kind qhelp grep -F" "qgrep.$kind.out" sh "qgrep.$kind.sh"
  script "grep.$kind.sh" "exec grep -a -F \"$pattern\" $kind.plain"
  job "$kind grep -F" "grep.$kind.out" sh "grep.$kind.sh"
  job "$kind qhelp html" /dev/null "$qhelp" html "$kind.HLX" -o "site.$kind" --force
  job "$kind qhelp html --single" /dev/null "$qhelp" html "$kind.HLX" -o "single.$kind" --force --single
done

for ((r = 0; r < runs; ++r)); do
  for k in "${!names[@]}"; do
    # shellcheck disable=SC2086  # the command's words are meant to split
    "$timer" 1 "${outs[$k]}" -- ${cmds[$k]} >> "times.$k"
  done
done
for kind in "${kinds[@]}"; do
  cmp -s "$kind.txt" "$kind.out" || { echo "round trip FAILED: $kind.out differs from $kind.txt" >&2; exit 1; }
  cmp -s "$kind.HLX" "q.$kind.HLX" || { echo "qhelp build FAILED: q.$kind.HLX differs from qbuild's" >&2; exit 1; }
  cmp -s "$kind.HLX" "u.$kind.HLX" || { echo "qhelp build FAILED: u.$kind.HLX, of the UTF-8 text, differs from qbuild's" >&2; exit 1; }
  "$qhelp" source -f -o "q.$kind.back" "q.$kind.utf8"
  cmp -s "$kind.txt" "q.$kind.back" || { echo "qhelp text | source FAILED: $kind" >&2; exit 1; }
  matches=$(sh "qgrep.$kind.sh" | wc -l); expected=$(sh "grep.$kind.sh" | wc -l)
  [ "$matches" = "$expected" ] || { echo "qhelp grep FAILED: $matches lines, grep $expected" >&2; exit 1; }
done
declare -A secs kibs cpus
median() { sort -n -k"$1" "$2" | awk -v k="$1" '{ t[NR] = $k } END { print t[int((NR + 1) / 2)] }'; }
for k in "${!names[@]}"; do
  secs[${names[$k]}]=$(median 1 "times.$k")
  cpus[${names[$k]}]=$(median 3 "times.$k")
  kibs[${names[$k]}]=$(awk '$2 > m { m = $2 } END { print m }' "times.$k")
done

for kind in "${kinds[@]}"; do
  n=${size[$kind]}
  echo
  echo "== $kind lines ($n bytes of source)"
  printf "%-34s %8s %6s %9s %8s %8s %8s %7s\n" program "wall s" MB/s "peak KiB" "x floor" "cpu s" "x floor" size
  row() {  # name floor_name compressed_bytes
    local s=${secs[$kind $1]} c=${cpus[$kind $1]}
    printf "%-34s %8.3f %6s %9s %8s %8.3f %8s %6s%%\n" "$1" "$s" "$(mb "$n" "$s")" "${kibs[$kind $1]}" \
      "$([ -n "$2" ] && ratio "$s" "${secs[$kind $2]}" || echo -)" "$c" \
      "$([ -n "$2" ] && ratio "$c" "${cpus[$kind $2]}" || echo -)" \
      "$(awk -v c="$3" -v s="$n" 'BEGIN { printf "%.1f", 100 * c / s }')"
  }
  qb_floor="floor (qbuild's calls)" qu_floor="floor (qunbuild's calls)"
  row qbuild "$qb_floor" "${hlx[$kind]}"
  row "qhelp build" "$qb_floor" "${hlx[$kind]}"
  row "qhelp build of UTF-8" "$qb_floor" "${hlx[$kind]}"
  row "$qb_floor" "" "${hlx[$kind]}"
  row "floor (qbuild I/O, even pieces)" "$qb_floor" "${hlx[$kind]}"
  row "cat source" "" "$n"
  for tool in "${tools[@]}"; do row "$tool -1" "$qb_floor" "$(stat -c %s "$kind.$tool")"; done
  row qunbuild "$qu_floor" "${hlx[$kind]}"
  row "qhelp text" "$qu_floor" "${hlx[$kind]}"
  row "$qu_floor" "" "${hlx[$kind]}"
  row "floor (qunbuild I/O, even pieces)" "$qu_floor" "${hlx[$kind]}"
  row "cat text" "" "$(stat -c %s "$kind.plain")"
  for tool in "${tools[@]}"; do row "$tool -d" "$qu_floor" "$(stat -c %s "$kind.$tool")"; done
  row "qhelp grep -F" "" "${hlx[$kind]}"
  row "grep -F" "" "$(stat -c %s "$kind.plain")"
  row "qhelp html" "" "${hlx[$kind]}"
  row "qhelp html --single" "" "${hlx[$kind]}"
  echo "(x floor: time over the floor's, the replay of the program's own file calls" \
    "($(wc -l < "qbuild.$kind.calls") for qbuild, $(wc -l < "qunbuild.$kind.calls") for qunbuild); cpu: user + system time of the process; size: output or" \
    "input over source size; grep: \"$pattern\", $(sh "grep.$kind.sh" | wc -l) lines;" \
    "site: $(find "site.$kind" -name '*.html' | wc -l) pages)"
done

# The figures the speed work aims at, both kinds side by side: wall time
# over wall time, from the same rounds.
echo
w() { echo "${secs[$1]:-}"; }
goal_row() {  # label goal a b  (for each kind: a / b)
  local label=$1 goal=$2 a=$3 b=$4 out=()
  for kind in "${kinds[@]}"; do
    if [ -n "$(w "$kind $a")" ] && [ -n "$(w "$kind $b")" ]; then
      out+=("$(ratio "$(w "$kind $a")" "$(w "$kind $b")")")
    else
      out+=(-)
    fi
  done
  printf "%-42s %8s %8s %8s\n" "$label" "${out[0]}" "${out[1]}" "$goal"
}
printf "%-42s %8s %8s %8s\n" "figure (wall time over wall time)" long short goal
goal_row "qbuild / its floor" "<= 1.2" qbuild "floor (qbuild's calls)"
goal_row "qunbuild / its floor" "<= 1.2" qunbuild "floor (qunbuild's calls)"
goal_row "qbuild / floor of even pieces" "" qbuild "floor (qbuild I/O, even pieces)"
goal_row "qunbuild / floor of even pieces" "" qunbuild "floor (qunbuild I/O, even pieces)"
goal_row "qunbuild / gzip -d" "< 1" qunbuild "gzip -d"
goal_row "qhelp build / zstd -1" "< 1" "qhelp build" "zstd -1"
goal_row "qhelp build / cat of its source" "<= 2" "qhelp build" "cat source"
goal_row "qhelp build of the UTF-8 text / zstd -1" "" "qhelp build of UTF-8" "zstd -1"
goal_row "qhelp text / zstd -d" "< 1" "qhelp text" "zstd -d"
goal_row "qhelp text / cat of its output" "<= 1.25" "qhelp text" "cat text"
goal_row "qhelp grep -F / grep -F on the plain text" "<= 1.2" "qhelp grep -F" "grep -F"
goal_row "qhelp html / qhelp text" "<= 1.5" "qhelp html" "qhelp text"
goal_row "qhelp html --single / qhelp text" "" "qhelp html --single" "qhelp text"

echo
read -r s qb_small_kib c < <("$timer" "$runs" /dev/null -- "$bin/compiler/qbuild" small.txt)
read -r s qu_small_kib c < <("$timer" "$runs" /dev/null -- "$bin/decompiler/qunbuild" small.HLX small.out)
cmp -s small.txt small.out || { echo "round trip FAILED: small.out" >&2; exit 1; }
read -r s hb_small_kib c < <("$timer" "$runs" /dev/null -- "$qhelp" build -f -o q.small.HLX small.txt)
read -r s ht_small_kib c < <("$timer" "$runs" /dev/null -- "$qhelp" text -f -o q.small.utf8 small.HLX)
read -r s html_small_kib c < <("$timer" "$runs" /dev/null -- "$qhelp" html small.HLX -o small_site --force)
cmp -s small.HLX q.small.HLX || { echo "qhelp build FAILED: q.small.HLX" >&2; exit 1; }
printf "%-28s %10s %10s %10s %8s\n" "peak resident memory (KiB)" "1 KB" long short bound
mem_row() {  # label small_kib job bound
  printf "%-28s %10s %10s %10s %8s\n" "  $1" "$2" "${kibs[long $3]}" "${kibs[short $3]}" "$4"
}
mem_row qbuild "$qb_small_kib" qbuild "4 MiB"
mem_row qunbuild "$qu_small_kib" qunbuild "4 MiB"
mem_row "qhelp build" "$hb_small_kib" "qhelp build" "8 MiB"
mem_row "qhelp text" "$ht_small_kib" "qhelp text" "8 MiB"
mem_row "qhelp html" "$html_small_kib" "qhelp html" "16 MiB"

# The rest reads the long source's compiled file.
ln -sf long.HLX src.HLX
hlx=${hlx[long]}

# Reading only what a call needs: the bytes that showing the last chapter
# reads from the compiled file (strace), against the index and that
# chapter's records, which are all it should read.
echo
if have strace; then
  list=$("$qhelp" list src.HLX)
  records_at=$(awk '/^line records/ { print $5 }' <<<"$list")
  last=$(tail -n 1 <<<"$list")
  chapter=$(awk '{ print $1 }' <<<"$last"); at=$(awk '{ print $2 }' <<<"$last")
  # qhelp reads its files by position (pread64).
  strace -o show.strace -e trace=openat,read,pread64 "$qhelp" show --no-pager src.HLX "#$chapter" >/dev/null
  read_bytes=$(awk '/openat\(.*"src.HLX"/ { split($0, r, "= "); fd = r[2] + 0 }
    fd != "" && $0 ~ "^(read|pread64)\\(" fd "," { split($0, r, "= "); n += r[2] } END { print n + 0 }' show.strace)
  chapter_bytes=$((hlx - at)); limit=$((records_at + chapter_bytes))
  echo "show of the last chapter (#$chapter): $read_bytes bytes read of $hlx; index $records_at +" \
    "chapter $chapter_bytes = $limit: $([ "$read_bytes" -le "$limit" ] && echo within || echo OVER)"
else
  echo "strace not found: the bytes that show reads are not counted"
fi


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
    "$(view_peak src.HLX "$(grep -c $'^\f' long.txt)")"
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
  count() {  # op reps function kind -> instructions
    valgrind --tool=callgrind --callgrind-out-file=/dev/null \
      --toggle-collect="qh::$3(unsigned char const*, unsigned long, unsigned char*)" \
      "$bin/bench/line_code_count" "$1" "$2" "$4" 2>&1 >/dev/null |
      awk '/Collected :/ { print $4 }'
  }
  # Whole programs on 6 MB of each kind: every instruction of the run.
  whole() {  # command... -> instructions
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
      awk '/Collected :/ { print $4 }'
  }
  per() { awk -v f="$1" -v b="$2" -v n="$3" -v r="$4" 'BEGIN { printf "%.2f", (f - b) / r / n }'; }
  printf "%-36s %8s %8s\n" "instructions per text byte (callgrind)" long short
  declare -A ipb
  for kind in "${kinds[@]}"; do
    g=${gen[$kind]}
    bytes=$("$bin/bench/line_code_count" pack 0 "$g" | awk '{ print $1 }')
    for fn in PackLine UnpackLine WalkLine; do
      case $fn in PackLine) op=pack ;; UnpackLine) op=unpack ;; WalkLine) op=walk ;; esac
      ipb[$kind $fn]=$(per "$(count $op 3 $fn "$g")" "$(count $op 0 $fn "$g")" "$bytes" 3)
    done
    "$bin/bench/gen_help_source" "cg$kind.txt" 6000000 1 "$g" 2>/dev/null
    ipb[$kind qbuild]=$(per "$(whole "$bin/compiler/qbuild" "cg$kind.txt")" 0 6000000 1)
    ipb[$kind qunbuild]=$(per "$(whole "$bin/decompiler/qunbuild" "cg$kind.HLX" "cg$kind.out")" 0 6000000 1)
    cmp -s "cg$kind.txt" "cg$kind.out" || { echo "round trip FAILED: cg$kind.out" >&2; exit 1; }
  done
  for name in qbuild qunbuild PackLine UnpackLine WalkLine; do
    printf "%-36s %8s %8s\n" "  $name" "${ipb[long $name]}" "${ipb[short $name]}"
  done
  echo "(the coders over 1 MiB of lines; the programs over a source of 6,000,000 bytes, a whole run)"
else
  echo "valgrind not found: instruction counts skipped"
fi
