#!/usr/bin/env bash
# Real faults against the real programs, each run checked against a
# reference run:
#   - exit 0 only with every output exact (and no scratch file left);
#   - otherwise exit 1 and the program's message as the last console line;
#   - the input's checksum never changes;
#   - a failed run leaves every file exactly as the calls before the failing
#     one wrote it (what earlier flushes passed to the system), worked out
#     from the reference run's calls, which the shim logs;
#   - a compiled help file left by a failed run is refused by qunbuild with
#     "Error reading input file." (or is the complete file);
#   - nothing on stderr (a sanitizer report would land there).
#
# sweep.sh MODE QBUILD QUNBUILD WRITE_HOSTILE_FILES [FAULT_TEST [IO_SHIM]]
# MODE: hostile | fsize | strace | partial | console | fullfs | valgrind
# IO_SHIM is tests/io_shim.cc built: it logs the reference runs' file calls
# and, in mode partial, makes a read fail after some bytes came.
# A machine that cannot provide the fault (a tool missing, no ptrace, no
# mount namespace) fails the mode with a message: scripts/install_test_tools.sh
# installs the tools on a machine of this kind.
set -u
mode=$1 qbuild=$2 qunbuild=$3 write_hostile=$4 fault_test=${5:-} io_shim=${6:-}
readonly banner=$'Hypertext De-compiler 2.0\r\n'
readonly read_error="Error reading input file."

work=$(mktemp -d "${TMPDIR:-/tmp}/qh-sweep.XXXXXX")
# strace -P matches the path the system resolves, without symbolic links.
work=$(cd "$work" && pwd -P)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
runs=0
complete_but_reported=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cannot_run() {
  echo "FAIL: cannot run: $*"
  exit 1
}

# The sweep's help source: enough chapters that the index passes one data
# area, enough lines that the scratch file and the copy behind the index
# take several, box drawing, a long line and a chapter without a name.
make_source() {
  local c l
  printf 'Lines before the first chapter.\r\n\r\n'
  for ((c = 1; c <= 45; c++)); do
    printf '\fChapter%d  The title of chapter %d\r\n' $c $c
    for ((l = 1; l <= 6; l++)); do
      printf 'Line %d of chapter %d: \xba text \xc4\xc4\xc4\xc4 and CAPITALS, [link]@x^\r\n' $l $c
    done
  done
  printf '\f\r\n'
  printf '%0250d\r\n' 7
  printf 'The last line.\r\n'
}

sum() { cksum <"$1"; }

# The last line of a console text: what follows the last CR or LF before
# its final line end.
last_line() {
  local text
  text=$(tr '\r' '\n' <"$1" | sed '/^$/d' | tail -n 1)
  printf '%s' "$text"
}

readonly qbuild_messages='^(Error writing to \.HL[XC]|Error reading input file|Error opening .*)$'

# with_shim DIR [PARTIAL] -- COMMAND...: runs the command with the shim
# looking at the files of DIR (logging their calls to DIR/calls.log when
# PARTIAL is empty, else failing the read that PARTIAL names).
with_shim() {
  local dir=$1 partial=$2
  shift 3
  env LD_PRELOAD="$io_shim" QH_SHIM_DIR="$dir" \
    QH_SHIM_LOG="$([[ -z $partial ]] && echo "$dir/calls.log")" QH_SHIM_PARTIAL="$partial" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$@"
}

setup_reference() {
  [[ -n $io_shim && -f $io_shim ]] || { echo "no shim given (argument 6)"; exit 1; }
  mkdir -p "$work/ref/qb" "$work/ref/qu"
  make_source >"$work/ref/s.txt"
  src_sum=$(sum "$work/ref/s.txt")
  (cd "$work/ref" && "$qbuild" s.txt >console) || { echo "reference qbuild failed"; exit 1; }
  (cd "$work/ref" && "$qunbuild" s.HLX s.out >uconsole) || { echo "reference qunbuild failed"; exit 1; }
  cmp -s "$work/ref/s.out" "$work/ref/s.txt" || { echo "reference round trip differs"; exit 1; }
  ref_hlx=$work/ref/s.HLX
  ref_text=$work/ref/s.out
  hlx_size=$(stat -c %s "$ref_hlx")
  text_size=$(stat -c %s "$ref_text")
  hlx_sum=$(sum "$ref_hlx")
  # The calls of each program on its files, in order, for the exact checks.
  cp "$work/ref/s.txt" "$work/ref/qb/" && cp "$ref_hlx" "$work/ref/qu/"
  (cd "$work/ref/qb" && with_shim "$work/ref/qb" "" -- "$qbuild" s.txt >/dev/null) &&
    (cd "$work/ref/qu" && with_shim "$work/ref/qu" "" -- "$qunbuild" s.HLX s.out >/dev/null) &&
    cmp -s "$work/ref/qb/s.HLX" "$ref_hlx" && cmp -s "$work/ref/qu/s.out" "$ref_text" ||
    { echo "reference runs under the shim differ"; exit 1; }
  qbuild_calls=$work/ref/qb/calls.log
  qunbuild_calls=$work/ref/qu/calls.log
  # What the files held while the run went on: the scratch file its line
  # records; the compiled file, until its header entry replaces it, the
  # placeholder entry first (no Title, Offset -1, LineCount 2: the lines
  # before the source's first chapter line).
  local index
  index=$(od -An -tu4 -j21 -N4 "$ref_hlx" | tr -d ' ')
  ref_scratch=$work/ref/scratch
  tail -c +$((index + 1)) "$ref_hlx" >"$ref_scratch"
  ref_unfinished=$work/ref/unfinished
  { head -c 21 /dev/zero; printf '\377\377\377\377\002\000'; tail -c +28 "$ref_hlx"; } >"$ref_unfinished"
}

# extents LOG KIND [NAME N | LIMIT]: where a failed run stopped, from the
# reference run's calls in LOG: "FILE BYTES" for every file written before
# it, and "header 1" when the compiled file's header entry was written.
# KIND call-CALL NAME N: the Nth CALL on NAME failed (or killed the run).
# KIND partial NAME N: the Nth read of NAME came short, the next failed; a
# read that got nothing moves the failure to the next read of NAME.
# KIND fsize LIMIT: the first write that crosses LIMIT took what fits.
extents() {
  awk -v kind="$2" -v name="${3:-}" -v n="${4:-}" '
    function stop() { stopped = 1; exit }
    kind ~ /^call-/ && $1 == substr(kind, 6) && $2 == name && ++seen == n { stop() }
    kind == "partial" && $1 == "read" && $2 == name {
      if (armed) stop()
      if (++seen == n) { if ($4 > 0) stop(); armed = 1 }
    }
    $1 == "write" {
      if (kind == "fsize" && $5 + $3 > name + 0) {
        if (name + 0 > $5) ext[$2] = name + 0
        stop()
      }
      if ($2 == "s.HLX" && $5 == 0 && wrote[$2]) header = 1
      wrote[$2] = 1
      if ($5 + $4 > ext[$2]) ext[$2] = $5 + $4
    }
    END { for (f in ext) print f, ext[f]; print "header", header + 0; print "stopped", stopped + 0 }
  ' "$1"
}

# check_left LABEL LOG KIND [ARGS]: the output files in $case hold exactly
# what the calls before the failure wrote. Sets stopped: 0 when the fault
# never struck in the reference run's calls.
check_left() {
  local label=$1 log=$2 f bytes header=0
  shift 2
  local -A ext=()
  while read -r f bytes; do
    case $f in
      header) header=$bytes ;;
      stopped) stopped=$bytes ;;
      *) ext[$f]=$bytes ;;
    esac
  done < <(extents "$log" "$@")
  local outputs=(s.HLX s.HLC)
  [[ $log == "$qunbuild_calls" ]] && outputs=(s.out)
  for f in "${outputs[@]}"; do
    [[ -e $case/$f ]] || continue
    bytes=${ext[$f]:-0}
    case $f in
      s.HLC) head -c "$bytes" "$ref_scratch" ;;
      s.HLX) head -c "$bytes" "$( ((header)) && echo "$ref_hlx" || echo "$ref_unfinished")" ;;
      s.out) head -c "$bytes" "$ref_text" ;;
    esac >"$work/expected"
    cmp -s "$work/expected" "$case/$f" ||
      fail "$label: $f holds $(stat -c %s "$case/$f") bytes, not the $bytes that the calls before the failure wrote, or other bytes"
  done
}

# fresh qbuild|qunbuild|both: a fresh directory holding only the source
# (for qbuild), only the compiled file (for qunbuild), or both.
fresh() {
  rm -rf "$work/case"
  mkdir "$work/case"
  case=$work/case
  [[ $1 == qunbuild ]] || cp "$work/ref/s.txt" "$case/"
  [[ $1 == qbuild ]] || cp "$work/ref/s.HLX" "$case/"
}

no_stderr() {
  local label=$1
  if grep -qv '^strace: ' "$case/stderr" 2>/dev/null; then
    fail "$label: stderr: $(head -c 300 "$case/stderr")"
  fi
}

# A compiled help file left by a run that did not end with exit 0 must be
# the complete file or be refused by qunbuild.
check_left_hlx() {
  local label=$1 hlx=$case/s.HLX
  [[ -e $hlx ]] || return 0
  if cmp -s "$hlx" "$ref_hlx"; then
    complete_but_reported=$((complete_but_reported + 1))
    return 0
  fi
  local rc
  "$qunbuild" "$hlx" "$case/check.out" >"$case/check.console" 2>&1
  rc=$?
  if [[ $rc != 1 || "$(cat "$case/check.console")" != "$banner$read_error"$'\r' ]]; then
    fail "$label: unfinished compiled file not refused (exit $rc: $(cat -v "$case/check.console"))"
  fi
}

# check_qbuild LABEL RC MESSAGE_REGEX [killed]: the qbuild run in $case.
check_qbuild() {
  local label=$1 rc=$2 want=$3 killed=${4:-}
  runs=$((runs + 1))
  [[ $(sum "$case/s.txt") == "$src_sum" ]] || fail "$label: the source changed"
  no_stderr "$label"
  if [[ $rc == 0 ]]; then
    cmp -s "$case/s.HLX" "$ref_hlx" || fail "$label: exit 0 with a compiled file that differs"
    [[ -e $case/s.HLC ]] && fail "$label: exit 0 leaves the scratch file"
    cmp -s "$case/console" "$work/ref/console" || fail "$label: exit 0 with another console"
  elif [[ $rc == 1 ]]; then
    local last
    last=$(last_line "$case/console")
    [[ $last =~ $want ]] || fail "$label: exit 1 with last line '$last', want /$want/"
    check_left_hlx "$label"
  elif [[ -n $killed && $rc -ge 128 ]]; then
    check_left_hlx "$label"
  else
    fail "$label: exit $rc"
  fi
}

# check_qunbuild LABEL RC MESSAGE: the qunbuild run in $case (input
# s.HLX, output s.out).
check_qunbuild() {
  local label=$1 rc=$2 want=$3
  runs=$((runs + 1))
  [[ $(sum "$case/s.HLX") == "$hlx_sum" ]] || fail "$label: the input changed"
  no_stderr "$label"
  local console
  console=$(cat "$case/console"; printf x)
  console=${console%x}
  if [[ $rc == 0 ]]; then
    cmp -s "$case/s.out" "$ref_text" || fail "$label: exit 0 with an output that differs"
    [[ $console == "$banner" ]] || fail "$label: exit 0 with console '$console'"
  elif [[ $rc == 1 ]]; then
    [[ $console == "$banner$want"$'\r\n' ]] || fail "$label: exit 1 with console '$(cat -v <<<"$console")', want '$want'"
    # Exactly what the output holds is checked where the failure's place
    # is known (check_left); a full tmpfs leaves any prefix.
    if [[ -e $case/s.out ]]; then
      local size
      size=$(stat -c %s "$case/s.out")
      cmp -s -n "$size" "$case/s.out" "$ref_text" && ((size <= text_size)) ||
        fail "$label: the output is not a prefix of the text"
    fi
  else
    fail "$label: exit $rc"
  fi
}

# Runs a command in $case with its console into $case/console (through a
# pipe, so that no file-size limit applies to it); sets rc.
run_in_case() {
  (cd "$case" && "$@" 2>stderr | cat >console; exit "${PIPESTATUS[0]}")
  rc=$?
}

# The sizes to try: every 980-byte boundary plus and minus one, and a
# sample between, up to size.
limits_up_to() {
  local size=$1 n
  {
    for n in 0 1 26 27 28; do echo $n; done
    for ((n = 980; n <= size + 980; n += 980)); do echo $((n - 1)) $n $((n + 1)); done
    for ((n = 131; n < size; n += 331)); do echo $n; done
    echo $((size - 1)) "$size" $((size + 1))
  } | tr ' ' '\n' | sort -n -u
}

sweep_fsize() {
  command -v prlimit >/dev/null || cannot_run "prlimit is not installed (util-linux)"
  # A process over its file-size limit gets SIGXFSZ; ignored, the write
  # comes short or fails with EFBIG, which is the fault to test.
  trap '' XFSZ
  local n q=0 u=0
  for n in $(limits_up_to "$hlx_size"); do
    fresh qbuild
    run_in_case prlimit --fsize="$n" "$qbuild" s.txt
    check_qbuild "qbuild fsize=$n" "$rc" "$qbuild_messages"
    ((rc == 1)) && check_left "qbuild fsize=$n" "$qbuild_calls" fsize "$n"
    q=$((q + 1))
  done
  for n in $(limits_up_to "$text_size"); do
    fresh qunbuild
    run_in_case prlimit --fsize="$n" "$qunbuild" s.HLX s.out
    check_qunbuild "qunbuild fsize=$n" "$rc" "Error writing to output file."
    ((rc == 1)) && check_left "qunbuild fsize=$n" "$qunbuild_calls" fsize "$n"
    u=$((u + 1))
  done
  echo "fsize: $q qbuild runs, $u qunbuild runs under file-size limits"
}

# How many calls of each kind the programs make on a file: "syscall count"
# lines from a traced reference run.
count_calls() {
  local path=$1
  shift
  fresh both
  (cd "$case" && strace -f -qq -o "$work/trace" -P "$case/$path" \
    -e trace=read,write,lseek,close "$@" >/dev/null 2>&1)
  sed -n 's/^[0-9]* *\([a-z]*\)(.*/\1/p' "$work/trace" | sort | uniq -c
}

calls_of() {  # calls_of COUNTS SYSCALL
  awk -v s="$2" '$2 == s { print $1 }' <<<"$1" | head -n 1
}

# inject_qbuild FILE SYSCALL ERROR MESSAGE_REGEX: every N up to the number
# of such calls, once failing the Nth call and once the Nth and all after.
inject_qbuild() {
  local file=$1 call=$2 error=$3 want=$4 counts n total when
  counts=$(count_calls "$file" "$qbuild" s.txt)
  total=$(calls_of "$counts" "$call")
  total=${total:-0}
  ((total > 0)) || fail "qbuild makes no $call on $file"
  for ((n = 1; n <= total; n++)); do
    for when in "$n" "$n+"; do
      fresh qbuild
      run_in_case strace -f -qq -o /dev/null -P "$case/$file" \
        -e inject="$call:error=$error:when=$when" "$qbuild" s.txt
      check_qbuild "qbuild $call $file $error when=$when" "$rc" "$want"
      ((rc == 1)) && check_left "qbuild $call $file $error when=$when" "$qbuild_calls" "call-$call" "$file" "$n"
      injected=$((injected + 1))
    done
  done
  echo "  qbuild: $error on $call of $file, $total calls"
}

inject_qunbuild() {
  local file=$1 call=$2 error=$3 want=$4 counts n total when
  counts=$(count_calls "$file" "$qunbuild" s.HLX s.out)
  total=$(calls_of "$counts" "$call")
  total=${total:-0}
  ((total > 0)) || fail "qunbuild makes no $call on $file"
  for ((n = 1; n <= total; n++)); do
    for when in "$n" "$n+"; do
      fresh qunbuild
      run_in_case strace -f -qq -o /dev/null -P "$case/$file" \
        -e inject="$call:error=$error:when=$when" "$qunbuild" s.HLX s.out
      check_qunbuild "qunbuild $call $file $error when=$when" "$rc" "$want"
      ((rc == 1)) && check_left "qunbuild $call $file $error when=$when" "$qunbuild_calls" "call-$call" "$file" "$n"
      injected=$((injected + 1))
    done
  done
  echo "  qunbuild: $error on $call of $file, $total calls"
}

sweep_strace() {
  command -v strace >/dev/null || cannot_run "strace is not installed"
  strace -qq -o /dev/null true 2>/dev/null || cannot_run "strace cannot trace here (ptrace not permitted)"
  # LeakSanitizer cannot run under ptrace; the other checks of a sanitizer
  # build still do.
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  injected=0
  local writes='^Error writing to \.HLX$' scratch='^Error writing to \.HLC$'
  local reading='^Error reading input file$'
  inject_qbuild s.HLX write ENOSPC "$writes"
  inject_qbuild s.HLC write ENOSPC "$scratch|$writes"
  inject_qbuild s.HLX write EIO "$writes"
  inject_qbuild s.txt read EIO "$reading"
  inject_qbuild s.txt lseek EIO "$reading"
  inject_qbuild s.txt close EIO "$reading"
  inject_qbuild s.HLC read EIO "$writes"
  inject_qbuild s.HLC lseek EIO "$scratch|$writes"
  inject_qbuild s.HLC close EIO "$scratch|$writes"
  inject_qbuild s.HLX lseek EIO "$writes"
  inject_qbuild s.HLX close EIO "$writes"
  inject_qunbuild s.out write ENOSPC "Error writing to output file."
  inject_qunbuild s.out write EIO "Error writing to output file."
  inject_qunbuild s.out close EIO "Error writing to output file."
  inject_qunbuild s.HLX read EIO "$read_error"
  inject_qunbuild s.HLX lseek EIO "$read_error"
  inject_qunbuild s.HLX close EIO "$read_error"

  # Killed at the Nth write of the compiled help file or of the scratch
  # file (before the write happens).
  local counts total n file killed=0
  for file in s.HLX s.HLC; do
    counts=$(count_calls "$file" "$qbuild" s.txt)
    total=$(calls_of "$counts" write)
    for ((n = 1; n <= total; n++)); do
      fresh qbuild
      run_in_case strace -f -qq -o /dev/null -P "$case/$file" \
        -e inject="write:signal=KILL:when=$n" "$qbuild" s.txt
      check_qbuild "qbuild killed at write $n of $file" "$rc" "$qbuild_messages" killed
      ((rc >= 128)) || fail "qbuild not killed at write $n of $file"
      check_left "qbuild killed at write $n of $file" "$qbuild_calls" call-write "$file" "$n"
      killed=$((killed + 1))
    done
    echo "  qbuild: killed at each of the $total writes of $file"
  done
  echo "strace: $injected injected faults, $killed kills"
}

# The value extents gives for "stopped": whether the fault struck.
struck() {
  extents "$@" | awk '$1 == "stopped" { print $2 }'
}

# A read that fails after some bytes came (as a bad block inside the range
# read makes Linux do), at every read of every file the programs read: for
# qbuild the source and the scratch file, for qunbuild the compiled file.
# A failure that strikes must be reported; nothing is left but what the
# calls before it wrote.
sweep_partial() {
  local file n k label want alarm=$work/alarm
  printf '\a\a\a***** Wow ****5\r\nError writing to .HLX\r\n' >"$alarm"
  local -A wants=([s.txt]='^Error reading input file$' [s.HLC]='^Error writing to \.HLX$')
  local total partial=0
  for file in s.txt s.HLC; do
    total=$(awk -v f="$file" '$1 == "read" && $2 == f' "$qbuild_calls" | wc -l)
    ((total > 0)) || fail "qbuild makes no read of $file"
    for ((n = 1; n <= total; n++)); do
      for k in 1 979; do
        fresh qbuild
        run_in_case with_shim "$case" "$file $n $k" -- "$qbuild" s.txt
        label="qbuild: read $n of $file fails after $k bytes"
        check_qbuild "$label" "$rc" "${wants[$file]}"
        partial=$((partial + 1))
        (($(struck "$qbuild_calls" partial "$file" "$n"))) || continue
        ((rc == 1)) || { fail "$label: exit $rc, the failure not reported"; continue; }
        check_left "$label" "$qbuild_calls" partial "$file" "$n"
        if [[ $file == s.HLC ]]; then
          tail -c "$(stat -c %s "$alarm")" "$case/console" | cmp -s - "$alarm" ||
            fail "$label: no alarm line before the message"
        fi
      done
    done
    echo "  qbuild: $total reads of $file"
  done
  total=$(awk '$1 == "read" && $2 == "s.HLX"' "$qunbuild_calls" | wc -l)
  ((total > 0)) || fail "qunbuild makes no read of s.HLX"
  for ((n = 1; n <= total; n++)); do
    for k in 1 979 20000; do
      fresh qunbuild
      run_in_case with_shim "$case" "s.HLX $n $k" -- "$qunbuild" s.HLX s.out
      label="qunbuild: read $n of s.HLX fails after $k bytes"
      check_qunbuild "$label" "$rc" "$read_error"
      partial=$((partial + 1))
      (($(struck "$qunbuild_calls" partial s.HLX "$n"))) || continue
      ((rc == 1)) || { fail "$label: exit $rc, the failure not reported"; continue; }
      check_left "$label" "$qunbuild_calls" partial s.HLX "$n"
    done
  done
  echo "  qunbuild: $total reads of s.HLX"
  echo "partial: $partial reads that fail after some bytes came"
}

sweep_console() {
  local sig
  # A broken standard output, whatever the inherited SIGPIPE handling.
  for sig in --default-signal=PIPE --ignore-signal=PIPE; do
    fresh qbuild
    (cd "$case" && env "$sig" "$qbuild" s.txt 2>stderr | head -c1 >/dev/null; exit "${PIPESTATUS[0]}")
    rc=$?
    cp "$work/ref/console" "$case/console"  # the console text is lost, not checked
    check_qbuild "qbuild | head -c1 ($sig)" "$rc" '^$'
    [[ $rc == 0 ]] || fail "qbuild | head -c1 ($sig): exit $rc"
    fresh qbuild
    (cd "$case" && sleep 0.05 && env "$sig" "$qbuild" s.txt 2>stderr | true; exit "${PIPESTATUS[0]}")
    rc=$?
    cp "$work/ref/console" "$case/console"
    check_qbuild "qbuild | true ($sig)" "$rc" '^$'
    [[ $rc == 0 ]] || fail "qbuild into a closed pipe ($sig): exit $rc"
    fresh qunbuild
    (cd "$case" && env "$sig" "$qunbuild" s.HLX s.out 2>stderr | head -c1 >/dev/null; exit "${PIPESTATUS[0]}")
    rc=$?
    printf '%s' "$banner" >"$case/console"
    check_qunbuild "qunbuild | head -c1 ($sig)" "$rc" ""
    [[ $rc == 0 ]] || fail "qunbuild | head -c1 ($sig): exit $rc"
  done
  # A full and a closed standard output.
  fresh qbuild
  (cd "$case" && "$qbuild" s.txt >/dev/full 2>stderr)
  rc=$?
  cp "$work/ref/console" "$case/console"
  check_qbuild "qbuild >/dev/full" "$rc" '^$'
  [[ $rc == 0 ]] || fail "qbuild >/dev/full: exit $rc"
  fresh qbuild
  (cd "$case" && "$qbuild" s.txt >&- 2>stderr)
  rc=$?
  cp "$work/ref/console" "$case/console"
  check_qbuild "qbuild >&-" "$rc" '^$'
  [[ $rc == 0 ]] || fail "qbuild >&-: exit $rc"
  for how in full closed; do
    fresh qunbuild
    if [[ $how == full ]]; then
      (cd "$case" && "$qunbuild" s.HLX s.out >/dev/full 2>stderr)
    else
      (cd "$case" && "$qunbuild" s.HLX s.out >&- 2>stderr)
    fi
    rc=$?
    printf '%s' "$banner" >"$case/console"
    check_qunbuild "qunbuild, console $how" "$rc" ""
    [[ $rc == 0 ]] || fail "qunbuild, console $how: exit $rc"
  done

  # /dev/full as qunbuild's output, with a one-line input: the only write
  # is the final flush.
  fresh both
  printf 'one line\r\n' >"$case/one.txt"
  (cd "$case" && "$qbuild" one.txt >/dev/null)
  local one_sum
  one_sum=$(sum "$case/one.HLX")
  run_in_case "$qunbuild" one.HLX /dev/full
  runs=$((runs + 1))
  [[ $rc == 1 && "$(cat "$case/console")" == "$banner"$'Error writing to output file.\r' ]] ||
    fail "qunbuild into /dev/full: exit $rc, $(cat -v "$case/console")"
  [[ $(sum "$case/one.HLX") == "$one_sum" ]] || fail "qunbuild into /dev/full: the input changed"

  # A directory as input.
  fresh qunbuild
  mkdir "$case/dir.HLX"
  run_in_case "$qunbuild" dir.HLX
  runs=$((runs + 1))
  [[ $rc == 1 && "$(cat "$case/console")" == "$banner"$'Error opening input file.\r' ]] ||
    fail "qunbuild on a directory: exit $rc, $(cat -v "$case/console")"
  [[ -e $case/dir.HLP ]] && fail "qunbuild on a directory created an output"
  mkdir "$case/srcdir.txt"
  run_in_case "$qbuild" srcdir.txt
  runs=$((runs + 1))
  [[ $rc == 1 && "$(last_line "$case/console")" == "Error opening srcdir.txt" ]] ||
    fail "qbuild on a directory: exit $rc, $(cat -v "$case/console")"
  [[ -e $case/srcdir.HLX || -e $case/srcdir.HLC ]] && fail "qbuild on a directory created a file"

  # An unreadable input. root reads any file, so the programs then run as
  # nobody.
  local as=()
  if [[ $(id -u) == 0 ]]; then
    if command -v setpriv >/dev/null; then
      as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    else
      echo "note: running as root without setpriv: unreadable-input case skipped"
    fi
  fi
  if [[ $(id -u) != 0 || ${#as[@]} -gt 0 ]]; then
    fresh both
    chmod 755 "$work"
    chmod 777 "$case"
    # Copies of the programs that the other user may run wherever the
    # build directory lies.
    mkdir -p "$work/bin"
    cp "$qbuild" "$qunbuild" "$work/bin/"
    chmod 755 "$work/bin" "$work/bin"/*
    local qb=$work/bin/${qbuild##*/} qu=$work/bin/${qunbuild##*/}
    # The same user reads a readable copy: only the permission differs.
    cp "$case/s.HLX" "$case/r.HLX"
    run_in_case "${as[@]}" "$qu" r.HLX
    if ((rc == 126 || rc == 127)); then
      echo "note: the other user cannot run the programs here (exit $rc): unreadable-input case skipped"
    else
      runs=$((runs + 1))
      [[ $rc == 0 ]] && cmp -s "$case/r.HLP" "$ref_text" ||
        fail "qunbuild as the test user on a readable copy: exit $rc, $(cat -v "$case/console")"
      chmod 000 "$case/s.HLX" "$case/s.txt"
      run_in_case "${as[@]}" "$qu" s.HLX
      runs=$((runs + 1))
      [[ $rc == 1 && "$(cat "$case/console")" == "$banner"$'Error opening input file.\r' ]] ||
        fail "qunbuild on an unreadable file: exit $rc, $(cat -v "$case/console")"
      [[ -e $case/s.HLP ]] && fail "qunbuild on an unreadable file created an output"
      run_in_case "${as[@]}" "$qb" s.txt
      runs=$((runs + 1))
      [[ $rc == 1 && "$(last_line "$case/console")" == "Error opening s.txt" ]] ||
        fail "qbuild on an unreadable file: exit $rc, $(cat -v "$case/console")"
      chmod 644 "$case/s.HLX" "$case/s.txt"
      [[ $(sum "$case/s.txt") == "$src_sum" && $(sum "$case/s.HLX") == "$hlx_sum" ]] ||
        fail "an unreadable input changed"
    fi
  fi
  echo "console and inputs: $runs runs"
}

sweep_fullfs() {
  command -v unshare >/dev/null || cannot_run "unshare is not installed (util-linux)"
  unshare -m true 2>/dev/null || cannot_run "no mount namespace here (unshare -m not permitted)"
  local mnt=$work/mnt
  mkdir -p "$mnt"
  unshare -m bash -c "mount -t tmpfs -o size=64k tmpfs '$mnt'" 2>/dev/null ||
    cannot_run "tmpfs cannot be mounted in a mount namespace here"
  # Inside one namespace: a 128 KiB tmpfs, filled up to leave k pages free.
  export qbuild qunbuild work mnt
  unshare -m bash -s <<'INNER' >"$work/fullfs.log" 2>&1
set -u
mount -t tmpfs -o size=128k tmpfs "$mnt"
# Fills what is left of the tmpfs, then gives back $free pages.
leave_free() {
  dd if=/dev/zero of="$1" bs=4096 2>/dev/null
  local size
  size=$(stat -c %s "$1")
  truncate -s $((size > free * 4096 ? size - free * 4096 : 0)) "$1"
}
for free in 0 1 2 3 4 5 6 7 8 9 10 11; do
  rm -rf "$mnt"/*
  cp "$work/ref/s.txt" "$mnt/s.txt"
  cp "$work/ref/s.HLX" "$mnt/in.HLX"
  leave_free "$mnt/filler"
  (cd "$mnt" && "$qbuild" s.txt 2>"$work/q$free.err" | cat >"$work/q$free.console"; exit "${PIPESTATUS[0]}")
  echo "qbuild $free $?"
  mkdir -p "$work/fs$free"
  cp -a "$mnt"/s.* "$work/fs$free/" 2>/dev/null
  rm -f "$mnt"/s.HLX "$mnt"/s.HLC
  leave_free "$mnt/filler2"
  (cd "$mnt" && "$qunbuild" in.HLX s.out 2>"$work/u$free.err" | cat >"$work/u$free.console"; exit "${PIPESTATUS[0]}")
  echo "qunbuild $free $?"
  cp -a "$mnt/s.out" "$work/fs$free/" 2>/dev/null
  cmp -s "$mnt/in.HLX" "$work/ref/s.HLX" || echo "input changed $free"
done
INNER
  local prog free code exits=""
  while read -r prog free code; do
    case=$work/fs$free
    case $prog in
      qbuild)
        cp "$work/q$free.console" "$case/console"
        cp "$work/q$free.err" "$case/stderr"
        check_qbuild "qbuild on a full tmpfs, $free pages free" "$code" "$qbuild_messages"
        ;;
      qunbuild)
        cp "$work/ref/s.HLX" "$case/s.HLX"
        cp "$work/u$free.console" "$case/console"
        cp "$work/u$free.err" "$case/stderr"
        check_qunbuild "qunbuild on a full tmpfs, $free pages free" "$code" "Error writing to output file."
        ;;
      input) fail "qunbuild on a full tmpfs: input changed" ;;
      *) fail "full tmpfs: $prog $free $code" ;;
    esac
    exits+=" $prog:$free:$code"
  done <"$work/fullfs.log"
  echo "full tmpfs: $runs runs (program:free pages:exit)$exits"
  local p
  for p in qbuild qunbuild; do
    [[ $exits == *" $p:"*":1"* && $exits =~ " $p:"[0-9]+":0" ]] ||
      fail "full tmpfs: $p should both fail and complete"
  done
}

# One file of each kind of hostile file, and every tenth cut: "NAME CODE"
# lines of the manifest in DIR.
hostile_sample() {
  local name code kind kinds=" "
  while read -r name code; do
    kind=${name%%_[0-9]*}
    kind=${kind%.HLX}
    if [[ $kind == cut ]]; then
      ((10#${name//[!0-9]/} % 10 == 0)) || continue
    elif [[ $kind == offset* || $kind == random* ]]; then
      : # all of them
    else
      [[ $kinds == *" $kind "* ]] && continue
      kinds+="$kind "
    fi
    echo "$name $code"
  done <"$1/manifest"
}

# The real qunbuild on hostile files. Every one of them runs in-process in
# fault_test; here a sample runs as the real program.
sweep_hostile() {
  local h=$work/h
  mkdir "$h"
  "$write_hostile" "$h" || { fail "write_hostile_files failed"; return; }
  local name code rc console size n=0
  (cd "$h" && cksum -- *.HLX) >"$work/before"
  case=$h
  while read -r name code; do
    (cd "$h" && "$qunbuild" "$name" out >console 2>stderr)
    rc=$?
    n=$((n + 1))
    [[ $rc == "$code" ]] || fail "$name: exit $rc, want $code"
    no_stderr "$name"
    console=$(<"$h/console")
    if [[ $code == 0 ]]; then
      [[ $console == "${banner%$'\n'}" ]] || fail "$name: console $console"
      cmp -s "$h/out" "$h/$name.want" || fail "$name: output differs"
    else
      [[ $console == "$banner$read_error"$'\r' ]] || fail "$name: console $console"
      # Exactly what the output's flushes passed on before the failure.
      cmp -s "$h/out" "$h/$name.want" ||
        fail "$name: the output holds $(stat -c %s "$h/out") bytes, not the $(stat -c %s "$h/$name.want") flushed before the failure"
    fi
  done < <(hostile_sample "$h")
  (cd "$h" && cksum -- *.HLX) | cmp -s - "$work/before" || fail "a hostile input changed"
  runs=$n
  echo "hostile files: $n of $(wc -l <"$h/manifest") run through the real qunbuild (all of them in-process)"
}

# valgrind's memcheck: the in-process hostile-file test, then the real
# qunbuild on one file of each kind.
sweep_valgrind() {
  command -v valgrind >/dev/null || cannot_run "valgrind is not installed"
  local vg=(valgrind --quiet --error-exitcode=99 --leak-check=no --track-origins=yes)
  if [[ -n $fault_test ]]; then
    "${vg[@]}" "$fault_test" --gtest_filter='HostileFilesTest.QunbuildEndsEachAsExpected' \
      >"$work/vg.log" 2>&1 || { fail "memcheck of the in-process hostile test: $(tail -n 30 "$work/vg.log")"; }
    runs=$((runs + 1))
  fi
  mkdir "$work/h"
  "$write_hostile" "$work/h" || { fail "write_hostile_files failed"; return; }
  local name code rc
  while read -r name code; do
    [[ $name == random* && $name != random*_0000* ]] && continue
    [[ $name == offset* && $name != offset_minus1* && $name != offset_size* ]] && continue
    [[ $name == cut_* && $name != cut_00[0-3]0* ]] && continue
    (cd "$work/h" && "${vg[@]}" "$qunbuild" "$name" out >console 2>stderr)
    rc=$?
    runs=$((runs + 1))
    [[ $rc == "$code" ]] || fail "memcheck qunbuild $name: exit $rc, want $code: $(head -c 2000 "$work/h/stderr")"
  done < <(hostile_sample "$work/h")
  echo "valgrind: $runs runs under memcheck"
}

case $mode in
  hostile) sweep_hostile ;;
  valgrind) sweep_valgrind ;;
  fsize | strace | partial | console | fullfs)
    setup_reference
    "sweep_$mode"
    ;;
  *)
    echo "unknown mode $mode"
    exit 2
    ;;
esac
if ((complete_but_reported > 0)); then
  echo "note: $complete_but_reported failed runs left the complete compiled file"
fi
if ((failures > 0)); then
  echo "$failures of $runs checks failed"
  exit 1
fi
echo "$mode: $runs runs, nothing lost"
