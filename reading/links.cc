#include "qhelp/links.h"

namespace qh {
namespace {

// Blank, tab, the other control characters, and the shades, lines and
// blocks of code page 437 (0xB0..0xDF) separate words.
bool Separates(uint8_t c) {
  return c <= 0x20 || c == 0x7F || (c >= 0xB0 && c <= 0xDF);
}

bool Opening(char c) { return c == '"' || c == '\'' || c == '(' || c == '[' || c == '{' || c == '<'; }

bool Closing(char c) {
  switch (c) {
    case '"': case '\'': case ')': case ']': case '}': case '>':
    case '.': case ',': case ';': case ':': case '!': case '?':
      return true;
    default:
      return false;
  }
}

}  // namespace

LinkRule::LinkRule(const std::vector<Chapter>& chapters) {
  for (const Chapter& c : chapters)
    if (c.name.size() > 1) first_named_.emplace(c.name, c.number);
}

std::vector<Link> LinkRule::Find(std::string_view line, size_t section) const {
  std::vector<Link> links;
  if (first_named_.empty()) return links;
  size_t i = 0;
  while (i < line.size()) {
    if (Separates(static_cast<uint8_t>(line[i]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < line.size() && !Separates(static_cast<uint8_t>(line[end]))) ++end;
    size_t begin = i;
    i = end;
    auto found = first_named_.find(std::string(line.substr(begin, end - begin)));
    if (found == first_named_.end()) {
      while (begin < end && Opening(line[begin])) ++begin;
      while (end > begin && Closing(line[end - 1])) --end;
      if (end - begin < 2) continue;
      found = first_named_.find(std::string(line.substr(begin, end - begin)));
      if (found == first_named_.end()) continue;
    }
    if (found->second == section) continue;
    links.push_back({begin, end, found->second});
  }
  return links;
}

}  // namespace qh
