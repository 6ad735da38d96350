/*
 * Replays blocks through one pending string that stands for the data area, and records each flush
 * as one write. FlushedAfter and FileAfterWrites then join the first of those writes into the
 * bytes a file would hold, leaving out what is still pending. LinesOfText cuts a text into blocks
 * for the replay.
 */
#include "tests/buffile_model.h"

namespace qh::test {
namespace {

constexpr size_t kDataArea = 980;

}  // namespace

ModelWrites WritesOf(const std::vector<std::string>& blocks, bool line_ends) {
  ModelWrites model;
  std::string pending;
  auto flush = [&] {
    if (!pending.empty()) model.writes.push_back(pending);
    pending.clear();
  };
  for (const std::string& block : blocks) {
    model.writes_before.push_back(model.writes.size());
    // With 900 bytes pending, a block of 79 still fits and one of 80 flushes first. After the 79,
    // CR fills the area to 980 and LF flushes it, so a line end can be split over two writes.
    if (block.size() >= kDataArea - pending.size()) {
      flush();
      if (block.size() >= kDataArea) {
        model.writes.push_back(block);
      } else {
        pending = block;
      }
    } else {
      pending += block;
    }
    if (!line_ends) continue;
    for (char c : {'\r', '\n'}) {
      if (pending.size() == kDataArea) flush();
      pending += c;
    }
  }
  // One entry past the last block, taken before the closing flush, so that FlushedAfter also
  // accepts a count of all blocks.
  model.writes_before.push_back(model.writes.size());
  flush();  // BufClose
  return model;
}

std::string FlushedAfter(const std::vector<std::string>& blocks, size_t count, bool line_ends) {
  const ModelWrites model = WritesOf(blocks, line_ends);
  return FileAfterWrites(model, model.writes_before[count]);
}

std::vector<std::string> LinesOfText(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::string FileAfterWrites(const ModelWrites& model, size_t n, size_t k) {
  std::string file;
  for (size_t i = 0; i < n && i < model.writes.size(); ++i) file += model.writes[i];
  if (n < model.writes.size()) file += model.writes[n].substr(0, k);
  return file;
}

}  // namespace qh::test
