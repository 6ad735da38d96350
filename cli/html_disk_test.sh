#!/usr/bin/env bash
# qhelp html against a real full disk and a real file-size limit: every run
# either puts the whole site in place (exit 0) or fails with the system's
# message (exit 2) and leaves the old site exactly as it was, with nothing
# beside it.
#
#   html_disk_test.sh QHELP QBUILD SOURCE_DIR WORK_DIR
#
# The disk is a small tmpfs in a mount namespace of its own (the test fails
# where unshare -m or mounting is not permitted).
set -euo pipefail
qhelp=$1 qbuild=$2 src=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
cp "$src/testdata/corpus/rfc757.txt" "$work/help.txt"
(cd "$work" && "$qbuild" help.txt >/dev/null)
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
# What a folder holds: names, kinds and bytes, links not followed.
state() { (cd "$1" && find . -printf '%y %p %l\n' | sort && find . -type f -exec md5sum {} + | sort); }

# The file-size limit: every size from a page's worth up to the whole
# site, SIGXFSZ ignored so that the write fails with EFBIG.
"$qhelp" html "$work/help.HLX" -o "$work/old" >/dev/null
mkdir -p "$work/limit"
cp -r "$work/old" "$work/limit/site"
before=$(state "$work/limit")
largest=$(stat -c %s "$work"/old/*.html | sort -n | tail -1)
limited=0 whole=0
for ((size = 1000; size <= largest + 4096; size += 1500)); do
  code=0
  err=$( (trap '' XFSZ; prlimit --fsize=$size "$qhelp" html "$work/help.HLX" -o "$work/limit/site" --force) 2>&1 >/dev/null) ||
    code=$?
  if [[ $code == 0 ]]; then
    whole=$((whole + 1))
    cmp -s <(state "$work/limit/site") <(state "$work/old") || fail "fsize $size: exit 0 with another site"
    rm -rf "$work/limit/site" && cp -r "$work/old" "$work/limit/site"
  elif [[ $code == 2 && $err == *"cannot write: File too large; $work/limit/site is left as it was" ]]; then
    limited=$((limited + 1))
    [[ $(state "$work/limit") == "$before" ]] || fail "fsize $size: the folder changed"
  else
    fail "fsize $size: exit $code: $err"
  fi
done
echo "file-size limit: $limited runs stopped, $whole complete"
((limited > 0 && whole > 0)) || fail "file-size limit: every run should not end alike"

# The full disk.
command -v unshare >/dev/null || { echo "FAIL: cannot run: no unshare"; exit 1; }
unshare -m true 2>/dev/null || { echo "FAIL: cannot run: no mount namespace here"; exit 1; }
mnt=$work/disk
mkdir -p "$mnt"
unshare -m bash -c "mount -t tmpfs -o size=64k tmpfs '$mnt'" 2>/dev/null ||
  { echo "FAIL: cannot run: tmpfs cannot be mounted in a mount namespace here"; exit 1; }
export qhelp work mnt
unshare -m bash -s <<'INNER' >"$work/full.log" 2>&1 || true
set -u
state() { (cd "$1" && find . -printf '%y %p %l\n' | sort && find . -type f -exec md5sum {} + | sort); }
site=$(du -sk "$work/old" | cut -f1)
mount -t tmpfs -o size=$((site * 3 + 64))k tmpfs "$mnt"
cp -r "$work/old" "$mnt/site"
ln -s "$work/old" "$mnt/site/link_out"
before=$(state "$mnt")
outside=$(state "$work/old")
for ((free = 0; free <= site + 16; free += 4)); do
  rm -f "$mnt/filler"
  # Fill the disk, then give back `free` KiB.
  dd if=/dev/zero of="$mnt/filler" bs=4k status=none 2>/dev/null
  truncate -s -$((free * 1024)) "$mnt/filler"
  before=$(state "$mnt")
  code=0
  err=$("$qhelp" html "$work/help.HLX" -o "$mnt/site" --force 2>&1 >/dev/null) || code=$?
  if [[ $code == 0 ]]; then
    echo "free $free: complete"
    cmp -s <(state "$mnt/site") <(state "$work/old") || echo "FAIL: free $free: exit 0 with another site"
    break
  elif [[ $code == 2 && $err == *"No space left on device; $mnt/site is left as it was" ]]; then
    [[ $(state "$mnt") == "$before" ]] || echo "FAIL: free $free: the disk changed"
    echo "free $free: stopped"
  else
    echo "FAIL: free $free: exit $code: $err"
  fi
done
[[ $(state "$work/old") == "$outside" ]] || echo "FAIL: the link out of the site was followed"
INNER
cat "$work/full.log"
grep -q "^FAIL" "$work/full.log" && fails=$((fails + 1))
grep -q "stopped" "$work/full.log" && grep -q "complete" "$work/full.log" ||
  fail "full disk: some runs should stop and one should complete"
if ((fails)); then
  echo "0 passed, $fails failed"
  exit 1
fi
echo "full disk and file-size limit: all passed"
