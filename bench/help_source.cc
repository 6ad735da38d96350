/*
 * Makes endless help text from a 64-bit seed, one line per call. NextLine serves lines from
 * pending_ and, once they are used up, refills it with one more block: a paragraph, box, table or
 * option list, or a block of a manual page. The random choices go through Below to Next, so
 * adding, dropping or moving a draw changes the text that follows. chapter_left_ falls by the size
 * of each block, and a chapter line comes when it is used up, until kMostChapters is reached.
 */
#include "bench/help_source.h"

#include <cstdio>

namespace qh::bench {
namespace {

// Frequent words first: Word() prefers the front of the list.
constexpr const char* kWords[] = {
    "the", "of", "and", "to", "a", "in", "is", "it", "you", "that", "for",
    "on", "with", "as", "this", "be", "are", "or", "by", "file", "not",
    "can", "from", "an", "at", "if", "which", "all", "when", "your", "one",
    "will", "each", "line", "there", "use", "press", "key", "name", "help",
    "text", "screen", "menu", "window", "program", "command", "option",
    "select", "enter", "then", "more", "other", "only", "into", "these",
    "must", "first", "set", "new", "may", "also", "any", "has", "but",
    "value", "data", "type", "drive", "directory", "following", "example",
    "current", "cursor", "display", "information", "default", "error",
    "message", "string", "number", "character", "field", "record", "list",
    "table", "search", "printer", "memory", "system", "function", "topic",
    "chapter", "index", "contents", "return", "escape", "insert", "delete",
    "page", "block", "column", "width", "height", "format", "output",
    "input", "source", "target", "copy", "move", "change", "without",
    "before", "after", "between", "through", "during", "however", "where",
    "because", "should", "would", "could", "about", "their", "them",
    "than", "what", "been", "have", "was", "were", "its", "our", "out",
    "up", "down", "left", "right", "top", "bottom", "next", "previous",
    "begin", "end", "open", "close", "save", "load", "print", "quit",
    "edit", "view", "tools", "settings", "configuration", "installation",
    "network", "disk", "floppy", "keyboard", "mouse", "colour", "mode",
    "highlight", "choose", "dialog", "button", "box", "field", "entry",
    "ordinary", "special", "several", "usually", "always", "never",
    "exactly", "simply", "quickly", "carefully", "together", "whole",
};
// Word draws over this count, so adding or removing a word changes the text a seed gives.
constexpr uint32_t kWordCount = sizeof kWords / sizeof kWords[0];

// Shared by plain headings, manual sections and box titles.
constexpr const char* kHeadings[] = {
    "OVERVIEW", "USAGE", "OPTIONS", "EXAMPLES", "SEE ALSO", "NOTES",
    "KEYS", "ERRORS", "DESCRIPTION", "RETURN VALUE", "REMARKS", "TIPS",
};

// Code page 437 line characters, double then single, horizontal before vertical. Each is one byte,
// so a string's size is also its width in columns.
constexpr char kDH = '\xCD', kDV = '\xBA', kSH = '\xC4', kSV = '\xB3';

}  // namespace

uint64_t HelpSource::Next() {
  // Only this sum is kept; the steps below scramble a copy. The odd step takes the state through
  // all 64-bit values before one repeats, so a seed of 0 works like any other.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint32_t HelpSource::Below(uint32_t n) {
  // Scales the upper 32 bits to the range without a division: for n = 100, an upper half of
  // 0x80000000 gives 50. The product of two 32-bit values fits in 64 bits.
  return static_cast<uint32_t>(((Next() >> 32) * n) >> 32);
}

const char* HelpSource::Word() {
  // The product of two uniform picks leans towards small indexes, roughly
  // as word frequencies in English do.
  uint64_t a = Below(kWordCount), b = Below(kWordCount) + 1;
  // The index stays inside the list because a is at most kWordCount - 1 and b at most kWordCount.
  // In a list of 200, a = 100 and b = 50 give 25.
  return kWords[a * b / kWordCount];
}

std::string HelpSource::Sentence() {
  std::string s;
  uint32_t words = 4 + Below(14);
  for (uint32_t i = 0; i < words; ++i) {
    if (i > 0) s += Below(12) == 0 ? ", " : " ";
    std::string w = Word();
    // Relies on each entry of kWords starting with a lower-case ASCII letter. It comes before the
    // choices below, so a first word can still gain marks or become a number.
    if (i == 0) w[0] = static_cast<char>(w[0] - 'a' + 'A');
    if (Below(40) == 0) {  // a cross reference to another topic
      char link[32];
      // Holds no blank, so wrapping never splits a link. The number is drawn without regard to
      // chapters_, so the topic may not have come yet.
      std::snprintf(link, sizeof link, "[@TOPIC%04u]", Below(2000));
      w += link;
    } else if (Below(60) == 0) {
      w = "^" + w + "^";  // highlighted
    } else if (Below(50) == 0) {
      w = std::to_string(Below(100000));
    }
    s += w;
  }
  s += Below(10) == 0 ? ':' : '.';
  return s;
}

// Sets how many lines the chapter gets and queues its line, whose leading form feed marks the
// start of a chapter.
void HelpSource::StartChapter() {
  ++chapters_;
  char name[64];
  if (kind_ == SourceKind::kManual) {
    chapter_left_ = 250 + static_cast<int>(Below(421));
    std::snprintf(name, sizeof name, "\f%s%04d(%u) %s %s", Word(), chapters_, 1 + Below(8),
                  Word(), Word());
  } else {
    chapter_left_ = 300 + static_cast<int>(Below(801));
    std::snprintf(name, sizeof name, "\fTOPIC%04d %s %s", chapters_, Word(), Word());
  }
  pending_.push_back(name);
}

// Breaks text at blanks into lines of at most width characters, the indent included. The two
// blanks between sentences survive: the second one yields an empty word, which adds just a blank.
void HelpSource::ManualWrap(const std::string& text, size_t indent, size_t width) {
  const std::string margin(indent, ' ');
  std::string line = margin;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(' ', i);
    if (j == std::string::npos) j = text.size();
    const std::string word = text.substr(i, j - i);
    // The first test keeps a line of bare margin from being pushed and lets a word that is too
    // long stand alone.
    if (line.size() > indent && line.size() + 1 + word.size() > width) {
      pending_.push_back(line);
      line = margin;
    }
    if (line.size() > indent) line += ' ';
    line += word;
    i = j + 1;
  }
  if (line.size() > indent) pending_.push_back(line);
}

void HelpSource::ManualBlock() {
  const uint32_t pick = Below(100);
  if (pick < 12) {  // a section heading, alone between empty lines
    pending_.push_back("");
    pending_.push_back(kHeadings[Below(sizeof kHeadings / sizeof *kHeadings)]);
  } else if (pick < 40) {  // an option and its description
    // Builds a tag such as "-v, --file-name=text"; the long name comes half the time, the value a
    // third of the time.
    std::string tag = "       -";
    tag += static_cast<char>('a' + Below(26));
    if (Below(2)) tag += std::string(", --") + Word() + "-" + Word();
    if (Below(3) == 0) tag += std::string("=") + Word();
    pending_.push_back(tag);
    ManualWrap(Sentence() + "  " + Sentence(), 14, 50 + Below(29));
    pending_.push_back("");
  } else if (pick < 46) {  // an example command
    pending_.push_back(std::string("           $ ") + Word() + " -" +
                       static_cast<char>('a' + Below(26)) + " " + Word() + ".txt");
    pending_.push_back("");
  } else {  // a paragraph
    std::string text;
    for (uint32_t n = 2 + Below(4); n > 0; --n) {
      if (!text.empty()) text += "  ";
      text += Sentence();
    }
    ManualWrap(text, 7, 50 + Below(29));
    pending_.push_back("");
  }
}

// Wraps one to five sentences as ManualWrap does, to a width of 60 to 76 that includes the indent.
void HelpSource::Paragraph() {
  const uint32_t width = 60 + Below(17);
  const std::string indent = Below(6) == 0 ? "    " : "";
  std::string text;
  for (uint32_t n = 1 + Below(5); n > 0; --n) {
    if (!text.empty()) text += "  ";
    text += Sentence();
  }
  // Wrap at blanks.
  std::string line = indent;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(' ', i);
    if (j == std::string::npos) j = text.size();
    std::string word = text.substr(i, j - i);
    if (line.size() > indent.size() && line.size() + 1 + word.size() > width) {
      pending_.push_back(line);
      line = indent;
    }
    if (line.size() > indent.size()) line += ' ';
    line += word;
    i = j + 1;
  }
  if (line.size() > indent.size()) pending_.push_back(line);
}

void HelpSource::Box() {
  const uint32_t inner = 30 + Below(40);
  auto rule = [&](char left, char fill, char right) {
    std::string s(1, left);
    s.append(inner, fill);
    s += right;
    pending_.push_back(s);
  };
  auto row = [&](std::string text) {
    // The cut must come before the padding: a longer text would make the unsigned count of blanks
    // below wrap round. With inner = 30, "NOTES" gets 24 blanks after it, and 1 + 5 + 24 fills the
    // 30 columns.
    if (text.size() > inner - 2) text.resize(inner - 2);
    pending_.push_back(std::string(1, kDV) + ' ' + text +
                       std::string(inner - 1 - text.size(), ' ') + kDV);
  };
  rule('\xC9', kDH, '\xBB');
  std::string title = kHeadings[Below(sizeof kHeadings / sizeof *kHeadings)];
  row(title);
  rule('\xCC', kDH, '\xB9');
  for (uint32_t n = 1 + Below(6); n > 0; --n) row(Sentence());
  rule('\xC8', kDH, '\xBC');
}

void HelpSource::Table() {
  const uint32_t columns = 2 + Below(3);
  const uint32_t cell = 12 + Below(8);
  auto rule = [&](char left, char mid, char right) {
    std::string s(1, left);
    for (uint32_t c = 0; c < columns; ++c) {
      s += std::string(cell, kSH);
      // A junction follows each column but the last, which gets the corner.
      s += c + 1 < columns ? mid : right;
    }
    pending_.push_back(s);
  };
  rule('\xDA', '\xC2', '\xBF');
  for (uint32_t r = 2 + Below(8); r > 0; --r) {
    std::string s(1, kSV);
    for (uint32_t c = 0; c < columns; ++c) {
      std::string w = Word();
      if (Below(3) == 0) w += std::string(" ") + Word();
      if (w.size() > cell - 1) w.resize(cell - 1);
      // A blank, the text and its padding fill exactly cell columns, so the bars meet the
      // junctions of the rules. With cell = 12, "file" gets 7 blanks.
      s += ' ' + w + std::string(cell - 1 - w.size(), ' ') + kSV;
    }
    pending_.push_back(s);
  }
  rule('\xC0', '\xC1', '\xD9');
}

void HelpSource::Options() {
  for (uint32_t n = 2 + Below(6); n > 0; --n) {
    std::string opt = "  /";
    opt += static_cast<char>('A' + Below(26));
    opt += Below(2) ? "\t" : "        ";
    std::string text = Sentence();
    // A long sentence is cut here, not wrapped, so each option stays on one line.
    if (text.size() > 64) text.resize(64);
    pending_.push_back(opt + text);
  }
}

std::string HelpSource::NextLine() {
  while (pending_next_ == pending_.size()) {
    // Emptied before a block is made, because the block's size is read from pending_ to lower
    // chapter_left_.
    pending_.clear();
    pending_next_ = 0;
    // Tested between blocks only, so a chapter may overrun its drawn length by part of a block.
    // After the last permitted chapter line the text simply goes on.
    if (chapter_left_ <= 0 && chapters_ < kMostChapters) {
      StartChapter();
      // A later chapter line is served alone and not counted; the first shares its batch with a
      // block and is counted with it.
      if (chapters_ > 1) continue;
    }
    if (kind_ == SourceKind::kManual) {
      ManualBlock();
      chapter_left_ -= static_cast<int>(pending_.size());
      continue;
    }
    const uint32_t pick = Below(100);
    if (pick < 55) {
      Paragraph();
    } else if (pick < 63) {
      pending_.push_back(kHeadings[Below(sizeof kHeadings / sizeof *kHeadings)]);
    } else if (pick < 70) {
      Box();
    } else if (pick < 76) {
      Table();
    } else if (pick < 84) {
      Options();
    } else if (pick < 88) {
      pending_.push_back(std::string(40 + Below(38), Below(2) ? kSH : kDH));
    } else {
      pending_.push_back("");
    }
    chapter_left_ -= static_cast<int>(pending_.size());
  }
  return pending_[pending_next_++];
}

std::vector<std::string> HelpLines(uint64_t seed, size_t bytes, SourceKind kind) {
  HelpSource source(seed, kind);
  std::vector<std::string> lines;
  size_t total = 0;
  // Empty lines are returned but add nothing to the total. The last line is kept whole, and bytes
  // = 0 gives an empty list.
  while (total < bytes) {
    lines.push_back(source.NextLine());
    total += lines.back().size();
  }
  return lines;
}

}  // namespace qh::bench
