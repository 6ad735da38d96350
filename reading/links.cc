#include "qhelp/links.h"

#include <bit>

#include "reading/word_separators.h"

namespace qh {
namespace {

// The punctuation that may stand around a name: bit 1 before it, bit 2
// after it. A table, since every word that names nothing is looked at.
struct Punctuation {
  uint8_t at[256] = {};
  constexpr Punctuation() {
    for (char c : std::string_view("\"'([{<")) at[static_cast<uint8_t>(c)] |= 1;
    for (char c : std::string_view("\"')]}>.,;:!?")) at[static_cast<uint8_t>(c)] |= 2;
  }
};
constexpr Punctuation kPunctuation;

bool Opening(char c) { return kPunctuation.at[static_cast<uint8_t>(c)] & 1; }
bool Closing(char c) { return kPunctuation.at[static_cast<uint8_t>(c)] & 2; }

uint32_t LengthBit(size_t size) { return uint32_t{1} << (size < 31 ? size : 31); }

// FNV-1a: names and words are short, and most words are turned away by
// their first byte and length before it runs.
uint32_t Hash(std::string_view word) {
  uint32_t h = 2166136261u;
  for (char c : word) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

}  // namespace

LinkRule::LinkRule(const std::vector<Chapter>& chapters) : own_(chapters.size() + 1, 0) {
  size_t named = 0;
  for (const Chapter& c : chapters) named += c.name.size() > 1 ? 1 : 0;
  if (named == 0) return;
  size_t size = 4;
  while (size < 2 * named) size *= 2;
  slots_.resize(size);
  for (const Chapter& c : chapters) {
    if (c.name.size() < 2 || Named(c.name) != 0) continue;  // the first chapter of a name keeps it
    size_t i = Hash(c.name) & (slots_.size() - 1);
    while (slots_[i].chapter != 0) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = {static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(c.name.size()),
                 static_cast<uint32_t>(c.number)};
    names_ += c.name;
    lengths_[static_cast<uint8_t>(c.name[0])] |= LengthBit(c.name.size());
  }
  for (const Chapter& c : chapters)
    if (c.number < own_.size() && c.name.size() > 1)
      own_[c.number] = static_cast<uint32_t>(Named(c.name));
}

size_t LinkRule::Named(std::string_view word) const {
  if (word.empty() || (lengths_[static_cast<uint8_t>(word[0])] & LengthBit(word.size())) == 0)
    return 0;
  return Probe(word);
}

size_t LinkRule::Probe(std::string_view word) const {
  for (size_t i = Hash(word) & (slots_.size() - 1); slots_[i].chapter != 0;
       i = (i + 1) & (slots_.size() - 1)) {
    const Slot& s = slots_[i];
    if (s.size == word.size() && names_.compare(s.at, s.size, word) == 0) return s.chapter;
  }
  return 0;
}

std::vector<Link> LinkRule::Find(std::string_view line, size_t section) const {
  std::vector<Link> links;
  if (slots_.empty()) return links;
  auto word = [&](size_t begin, size_t end) {
    size_t chapter = Named(line.substr(begin, end - begin));
    if (chapter == 0) {
      if (!Opening(line[begin]) && !Closing(line[end - 1])) return;  // nothing to take off
      const size_t whole = end - begin;
      while (begin < end && Opening(line[begin])) ++begin;
      while (end > begin && Closing(line[end - 1])) --end;
      if (end - begin < 2 || end - begin == whole) return;  // nothing new to try
      chapter = Named(line.substr(begin, end - begin));
      if (chapter == 0) return;
    }
    const size_t own = section < own_.size() ? own_[section] : 0;
    if (chapter != section && chapter != own) links.push_back({begin, end, chapter});
  };
  // The line is taken 64 characters at a time as a mask of its
  // separators; the words begin where a separator's bit falls to a
  // character's and end where it rises again, so that each word is a pair of
  // bits, the k-th beginning with the k-th end: no branch for each
  // character, and a few steps for each word.
  const size_t size = line.size();
  size_t pending = size;  // the start of a word that runs on into the next block; size: none
  uint64_t before = 1;    // bit 0: the byte before the block separates (as the line's start does)
  for (size_t base = 0; base < size; base += 64) {
    const uint64_t separators = SeparatorMask(line, base);
    const uint64_t after_separator = (separators << 1) | before;
    uint64_t begins = ~separators & after_separator;
    uint64_t ends = separators & ~after_separator;
    before = separators >> 63;
    if (pending != size && ends != 0) {
      word(pending, base + static_cast<size_t>(std::countr_zero(ends)));
      ends &= ends - 1;
      pending = size;
    }
    for (; begins != 0; begins &= begins - 1) {
      const size_t begin = base + static_cast<size_t>(std::countr_zero(begins));
      if (ends == 0) {
        pending = begin;
        break;
      }
      word(begin, base + static_cast<size_t>(std::countr_zero(ends)));
      ends &= ends - 1;
    }
  }
  if (pending != size) word(pending, size);
  return links;
}

}  // namespace qh
