// A model of what a BufFile of 1000 bytes that is being written hands to
// the system, worked out from the rules of the buffered file unit alone
// (not from bufio/): blocks are held in the 980-byte data area while they
// fit with a byte to spare, a block that does not fit first flushes the
// pending bytes, a block of 980 bytes or more goes straight to the file,
// and each byte of a line end flushes a full data area before it. The
// tests use it to know, to the byte, what a run that ended early leaves in
// a file: what the flushes before the end passed to the system.
#ifndef QH_TESTS_BUFFILE_MODEL_H_
#define QH_TESTS_BUFFILE_MODEL_H_

#include <cstddef>
#include <string>
#include <vector>

namespace qh::test {

struct ModelWrites {
  std::vector<std::string> writes;    // the bytes of each system write, in order
  std::vector<size_t> writes_before;  // writes made before block i was taken
};

// The system writes of blocks written in turn with BufWrite (each followed
// by CR LF when line_ends), then BufClose.
ModelWrites WritesOf(const std::vector<std::string>& blocks, bool line_ends);

// The file after the first count blocks, when the program ended there
// without closing it: the bytes of the writes those blocks caused.
std::string FlushedAfter(const std::vector<std::string>& blocks, size_t count, bool line_ends);

// The lines of a text whose every line ends with CR LF (what qunbuild
// writes), without their line ends: the blocks for WritesOf.
std::vector<std::string> LinesOfText(const std::string& text);

// The file after the first n system writes (and k bytes of the next, which
// the system took only in part).
std::string FileAfterWrites(const ModelWrites& model, size_t n, size_t k = 0);

}  // namespace qh::test

#endif  // QH_TESTS_BUFFILE_MODEL_H_
