# file_calls.awk: turns an strace log of one program (strace -f -e
# trace=openat,read,write,lseek,close,unlink,rename,newfstatat,...) into the
# list of its file calls that io_floor replays, one call a line:
#
#   o FD FLAGS MODE PATH      openat(AT_FDCWD, PATH, FLAGS, MODE) = FD (-1: fails)
#   r FD N GOT                read(FD, buffer, N) = GOT
#   w FD N PUT                write(FD, buffer, N) = PUT
#   s FD OFFSET WHENCE AT     lseek(FD, OFFSET, WHENCE) = AT
#   c FD                      close(FD)
#   f FD                      fstat(FD)
#   t RESULT PATH             stat(PATH) = RESULT (0 or -1)
#   u RESULT PATH             unlink(PATH) = RESULT
#   m RESULT OLD NEW          rename(OLD, NEW) = RESULT
#
# FLAGS and WHENCE are numbers, MODE octal. The loader's and the runtime's
# calls come before the program's own: the list starts at the first openat
# of a relative path (a file of the current folder or of the arguments).
# Calls on descriptors 0 to 2 stay: the programs' messages are part of a run.
# A call the replay cannot make ends the conversion with a failing exit.
function fail(why) {
  print "file_calls: line " NR ": " why ": " line > "/dev/stderr"
  failed = 1
  exit 1
}
function last_index(s, t,    i, at) {
  at = 0
  while ((i = index(substr(s, at + 1), t)) > 0) at += i
  return at
}
function quoted(s,    i) {  # the first string of s, which holds no quote
  i = index(s, "\"")
  if (i == 0) fail("no path")
  s = substr(s, i + 1)
  i = index(s, "\"")
  return substr(s, 1, i - 1)
}
function after_quoted(s) {  # what follows the first string of s
  s = substr(s, index(s, "\"") + 1)
  return substr(s, index(s, "\"") + 1)
}
function open_flags(s,    n, parts, k, f, value) {
  n = split(s, parts, "|")
  value = 0
  for (k = 1; k <= n; ++k) {
    f = parts[k]
    if (f in flag) value += flag[f]
    else fail("unknown open flag " f)
  }
  return value
}
function whence(s) {
  if (s == "SEEK_SET") return 0
  if (s == "SEEK_CUR") return 1
  if (s == "SEEK_END") return 2
  fail("unknown whence " s)
}
BEGIN {
  flag["O_RDONLY"] = 0; flag["O_WRONLY"] = 1; flag["O_RDWR"] = 2
  flag["O_CREAT"] = 64; flag["O_EXCL"] = 128; flag["O_NOCTTY"] = 256
  flag["O_TRUNC"] = 512; flag["O_APPEND"] = 1024; flag["O_NONBLOCK"] = 2048
  flag["O_DIRECTORY"] = 65536; flag["O_NOFOLLOW"] = 131072
  flag["O_CLOEXEC"] = 524288; flag["O_LARGEFILE"] = 0
}
{
  line = $0
  sub(/^[0-9]+ +/, "")
  if (/^(\+\+\+|---)/) next
  if (/unfinished \.\.\.>|<\.\.\. /) fail("calls of two threads interleave")
  call = substr($0, 1, index($0, "(") - 1)
  if (call == "exit_group") next
  end = last_index($0, " = ")
  if (end == 0) fail("no result")
  args = substr($0, length(call) + 2, end - length(call) - 1)
  sub(/\) *$/, "", args)
  result = substr($0, end + 3)
  sub(/ .*/, "", result)
  if (!started) {
    if (call != "openat" || substr(quoted(args), 1, 1) == "/") next
    started = 1
  }
  n = split(args, a, ", ")
  if (call == "openat") {
    if (a[1] != "AT_FDCWD") fail("openat from a folder's descriptor")
    rest = after_quoted(args)
    m = split(rest, b, ", ")
    print "o", result, open_flags(b[2]), (m >= 3 ? b[3] : "0"), quoted(args)
  } else if (call == "read" || call == "write") {
    print substr(call, 1, 1), a[1], a[n], result
  } else if (call == "lseek") {
    print "s", a[1], a[2], whence(a[3]), result
  } else if (call == "close") {
    print "c", a[1]
  } else if (call == "newfstatat" || call == "fstat") {
    if (call == "fstat" || a[n] == "AT_EMPTY_PATH") print "f", a[1]
    else if (a[1] == "AT_FDCWD" && a[n] == "0") print "t", result, quoted(args)
    else fail("a stat the replay does not make")
  } else if (call == "unlink") {
    print "u", result, quoted(args)
  } else if (call == "rename") {
    print "m", result, quoted(args), quoted(after_quoted(args))
  } else {
    fail("a call the replay does not make")
  }
}
END {
  if (!failed && !started) { line = ""; fail("no file of the program opened") }
}
