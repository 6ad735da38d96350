// PackLine and UnpackLine against the plain reference coder, on the
// benchmark's help source and on random lines and records (fixed seed): the
// fast coders must give the very same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/help_source.h"
#include "compiler/line_packer.h"
#include "compiler/packer_paths.h"
#include "decompiler/line_unpacker.h"
#include "decompiler/code_starts.h"
#include "decompiler/line_walker.h"
#include "decompiler/unpacker_paths.h"
#include "shared/vector_units.h"
#include "reading/packer_record.h"
#include "reference/reference_line_code.h"
#include "shared/char_tables.h"
#include "tests/corpus_files.h"

namespace qh::bench {
namespace {

std::string Hex(const uint8_t* p, size_t n) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02X ", p[i]);
    s += b;
  }
  return s;
}

// Nibbles to a record, two to a byte, the low one first.
std::vector<uint8_t> RecordOf(const std::vector<uint8_t>& nibbles) {
  std::vector<uint8_t> record((nibbles.size() + 1) / 2, 0);
  for (size_t k = 0; k < nibbles.size(); ++k)
    record[k / 2] |= static_cast<uint8_t>(nibbles[k] << (k % 2 ? 4 : 0));
  return record;
}

// The reader's look at a record's codes against packing its line again:
// a record it takes for the packer's must be the packer's, byte for byte.
// Returns whether it took it.
bool ExpectPackersOnlyWhenPacked(const std::vector<uint8_t>& record) {
  std::vector<uint8_t> text(kMaxText);
  LineCodes codes;
  const size_t n = UnpackLine(record.data(), record.size(), text.data(), &codes);
  std::vector<uint8_t> plain(kMaxText);
  EXPECT_EQ(UnpackLine(record.data(), record.size(), plain.data()), n);
  if (!IsPackersRecord(record.data(), record.size(), text.data(), n, codes)) return false;
  const std::vector<uint8_t> again = ReferencePack(text.data(), n);
  if (n > kMaxLine || again != record)
    ADD_FAILURE() << "taken for the packer's: " << Hex(record.data(), record.size())
                  << "\npacker's: " << Hex(again.data(), again.size());
  return true;
}

// Each of the unpacker's two decoders (where the processor runs the vector
// one) on one record: the same line as the reference coder's, and the same
// look at its codes.
void ExpectDecodersAgree(const std::vector<uint8_t>& record) {
  const std::vector<uint8_t> want = ReferenceUnpack(record.data(), record.size());
  std::vector<uint8_t> out(kMaxText);
  LineCodes table_codes;
  size_t n = TableUnpackLine(record.data(), record.size(), out.data(), &table_codes);
  if (std::vector<uint8_t>(out.begin(), out.begin() + n) != want)
    ADD_FAILURE() << "record: " << Hex(record.data(), record.size())
                  << "\ntable decoder: " << Hex(out.data(), n) << "\nwanted: " << Hex(want.data(), want.size());
  EXPECT_EQ(TableUnpackLine(record.data(), record.size(), out.data(), nullptr), n);
  struct Vector {
    const char* name;
    bool runs;
    size_t (*unpack)(const uint8_t*, size_t, uint8_t*, LineCodes*);
  };
  static const bool avx2 = HasAvx2(), avx512 = HasAvx512();
  for (const Vector& v : {Vector{"AVX2", avx2, Avx2UnpackLine},
                          Vector{"AVX-512", avx512, Avx512UnpackLine}}) {
    if (!v.runs) continue;
    LineCodes vector_codes;
    n = v.unpack(record.data(), record.size(), out.data(), &vector_codes);
    if (std::vector<uint8_t>(out.begin(), out.begin() + n) != want)
      ADD_FAILURE() << "record: " << Hex(record.data(), record.size()) << "\n" << v.name
                    << " decoder: " << Hex(out.data(), n) << "\nwanted: " << Hex(want.data(), want.size());
    EXPECT_EQ(v.unpack(record.data(), record.size(), out.data(), nullptr), n) << v.name;
    EXPECT_EQ(vector_codes.plain, table_codes.plain) << v.name << ": " << Hex(record.data(), record.size());
    EXPECT_EQ(vector_codes.run_count, table_codes.run_count) << v.name << ": " << Hex(record.data(), record.size());
    // The table the decoder counted as the packer's choice, where it did.
    if (vector_codes.plain && vector_codes.most_held != 0 && n > 0) {
      EXPECT_EQ(vector_codes.most_held, PlainChooseTable(out.data(), n))
          << v.name << ": " << Hex(record.data(), record.size());
    }
    if (vector_codes.run_count == table_codes.run_count && table_codes.plain) {
      EXPECT_TRUE(std::equal(table_codes.runs, table_codes.runs + table_codes.run_count, vector_codes.runs))
          << v.name << ": " << Hex(record.data(), record.size());
    }
  }
}

// Each way of choosing the table (compiler/packer_paths.h) on one line:
// the same table.
void ExpectChoicesAgree(const std::vector<uint8_t>& line) {
  if (line.empty()) return;
  static const bool avx512 = HasAvx512();
  const int plain = PlainChooseTable(line.data(), line.size());
  EXPECT_EQ(ChooseTable(line.data(), line.size()), plain) << Hex(line.data(), line.size());
  if (avx512) {
    EXPECT_EQ(Avx512ChooseTable(line.data(), line.size()), plain) << "AVX-512: " << Hex(line.data(), line.size());
  }
}

// Each way of making the packed form (compiler/packer_paths.h) on one
// line: the reference's record when that is the packed form, and a length
// past the line's when the reference keeps the raw form.
void ExpectPackedFormsAgree(const std::vector<uint8_t>& line) {
  if (line.empty() || line.size() > kMaxLine) return;
  struct Way {
    const char* name;
    bool runs;
    size_t (*pack)(const uint8_t*, size_t, uint8_t*);
  };
  static const bool avx512 = Avx512PackerRuns();
  const std::vector<uint8_t> want = ReferencePack(line.data(), line.size());
  const bool raw = want.size() == line.size() + 1 && (want[0] & 15) == 0;
  for (const Way& way : {Way{"plain", true, PlainPackedForm}, Way{"AVX-512", avx512, Avx512PackedForm}}) {
    if (!way.runs) continue;
    std::vector<uint8_t> out(kMaxRecord);
    const size_t L = way.pack(line.data(), line.size(), out.data());
    if (raw) {
      EXPECT_GT(L, line.size()) << way.name << ": " << Hex(line.data(), line.size());
    } else if (L != want.size() || !std::equal(want.begin(), want.end(), out.begin())) {
      ADD_FAILURE() << way.name << " line: " << Hex(line.data(), line.size())
                    << "\npacked: " << Hex(out.data(), L < out.size() ? L : out.size())
                    << "\nwanted: " << Hex(want.data(), want.size());
    }
  }
}

// Every buffer below is exactly as large as the contracts say (the line,
// the record, 255 bytes of output) and on the heap, so that AddressSanitizer
// sees a step outside any of them.
void ExpectSamePack(const std::vector<uint8_t>& line) {
  ExpectChoicesAgree(line);
  ExpectPackedFormsAgree(line);
  std::vector<uint8_t> out(kMaxRecord);
  const size_t L = PackLine(line.data(), line.size(), out.data());
  const std::vector<uint8_t> want = ReferencePack(line.data(), line.size());
  if (std::vector<uint8_t>(out.begin(), out.begin() + L) != want)
    FAIL() << "line: " << Hex(line.data(), line.size()) << "\npacked: " << Hex(out.data(), L)
           << "\nwanted: " << Hex(want.data(), want.size());
  const std::vector<uint8_t> record(out.begin(), out.begin() + L);
  ExpectDecodersAgree(record);
  ExpectPackersOnlyWhenPacked(record);
  std::vector<uint8_t> back(kMaxText);
  const size_t n = UnpackLine(record.data(), L, back.data());
  if (std::vector<uint8_t>(back.begin(), back.begin() + n) != line)
    FAIL() << "line: " << Hex(line.data(), line.size()) << "\nunpacked: " << Hex(back.data(), n);
}

// The fast unpacker, the product's walker and the reference coder on one
// record: the same line from all three.
void ExpectSameUnpack(const std::vector<uint8_t>& record) {
  ExpectDecodersAgree(record);
  ExpectPackersOnlyWhenPacked(record);
  std::vector<uint8_t> out(kMaxText);
  const size_t n = UnpackLine(record.data(), record.size(), out.data());
  const std::vector<uint8_t> want = ReferenceUnpack(record.data(), record.size());
  if (std::vector<uint8_t>(out.begin(), out.begin() + n) != want)
    FAIL() << "record: " << Hex(record.data(), record.size()) << "\nunpacked: " << Hex(out.data(), n)
           << "\nwanted: " << Hex(want.data(), want.size());
  std::vector<uint8_t> walked(kMaxText);
  const LineWalk walk = WalkLine(record.data(), record.size(), walked.data());
  if (std::vector<uint8_t>(walked.begin(), walked.begin() + walk.stored) != want)
    FAIL() << "record: " << Hex(record.data(), record.size())
           << "\nwalked: " << Hex(walked.data(), walk.stored)
           << "\nwanted: " << Hex(want.data(), want.size());
}

TEST(LineCodeDiff, HelpSourceLines) {
  HelpSource source(7);
  for (int i = 0; i < 30000; ++i) {
    std::string s = source.NextLine();
    ExpectSamePack(std::vector<uint8_t>(s.begin(), s.end()));
  }
}

// Real text files (tests/corpus_files.h): every line
// (cut at LF, less a CR before it) in pieces of at most 254 characters.
TEST(LineCodeDiff, CorpusLines) {
  size_t lines = 0;
  for (const std::filesystem::path& path : test::CorpusFiles()) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    size_t start = 0;
    while (start < bytes.size()) {
      size_t end = start;
      while (end < bytes.size() && bytes[end] != '\n') ++end;
      size_t stop = end > start && bytes[end - 1] == '\r' ? end - 1 : end;
      do {
        const size_t n = stop - start < kMaxLine ? stop - start : kMaxLine;
        ExpectSamePack(std::vector<uint8_t>(bytes.begin() + start, bytes.begin() + start + n));
        ++lines;
        start += n;
      } while (start < stop);
      start = end + 1;
    }
  }
  EXPECT_GT(lines, 0u);
}

// Alphabets that provoke each rule: every byte; table characters only (ties
// and near-ties between tables); few characters (runs of every length, the
// 127 cap, NULs at the start); and the bytes of the line-drawing tables.
TEST(LineCodeDiff, RandomLines) {
  std::mt19937_64 random(12345);
  std::vector<uint8_t> table_chars;
  for (const auto& table : CharTables)
    for (uint8_t c : table) table_chars.push_back(c);
  const std::vector<std::vector<uint8_t>> alphabets = {
      {}, table_chars, {0, 'e', ' '}, {0}, {'a', 'b'}, {0xC4, 0xCD, 0xBA, 0xB3, ' ', 'x'},
      {'I', 'E', 'N', 'O', 'A', 'T', ' '}, {'.', '[', ']', '@', '^', '\t', 'e'}};
  for (int i = 0; i < 60000; ++i) {
    const auto& alphabet = alphabets[i % alphabets.size()];
    // Short lines most often, but every length up to the longest.
    size_t n = random() % 4 == 0 ? random() % (kMaxLine + 1) : random() % 40;
    if (i % 97 == 0) n = kMaxLine;
    std::vector<uint8_t> line(n);
    for (auto& c : line)
      c = alphabet.empty() ? static_cast<uint8_t>(random())
                           : alphabet[random() % alphabet.size()];
    ExpectSamePack(line);
  }
}

// Damaged records too: the unpacker's answer to them must not change.
TEST(LineCodeDiff, RandomRecords) {
  std::mt19937_64 random(54321);
  for (int i = 0; i < 60000; ++i) {
    std::vector<uint8_t> record(random() % 2 ? random() % 12 : random() % 256);
    for (auto& b : record) b = static_cast<uint8_t>(random());
    // Low table numbers most of the time, so that packed forms get decoded.
    if (!record.empty() && i % 4 != 0)
      record[0] = static_cast<uint8_t>((record[0] & 0xF0) | (random() % 12));
    ExpectSameUnpack(record);
  }
}

// Records made of codes, runs among them, so that lines reach and pass 255
// characters at every point of a record: where the fast unpacker hands
// over to the walker.
TEST(LineCodeDiff, RecordsOfRunsAndCodes) {
  std::mt19937_64 random(777);
  for (int i = 0; i < 40000; ++i) {
    std::vector<uint8_t> nibbles = {static_cast<uint8_t>(1 + random() % 11)};
    const size_t codes = 1 + random() % 80;
    for (size_t c = 0; c < codes; ++c) {
      switch (random() % 4) {
        case 0: nibbles.push_back(static_cast<uint8_t>(1 + random() % 7)); break;
        case 1: nibbles.insert(nibbles.end(), {static_cast<uint8_t>(8 + random() % 8),
                                               static_cast<uint8_t>(random() % 16)}); break;
        case 2: nibbles.insert(nibbles.end(), {0, static_cast<uint8_t>(random() % 8),
                                               static_cast<uint8_t>(random() % 16)}); break;
        default: nibbles.insert(nibbles.end(), {0, static_cast<uint8_t>(8 + random() % 8),
                                                static_cast<uint8_t>(random() % 16)}); break;
      }
    }
    // Now and then a code cut off by the record's end.
    if (random() % 8 == 0) nibbles.resize(nibbles.size() - 1 - random() % 2);
    std::vector<uint8_t> record = RecordOf(nibbles);
    if (record.size() > 255) record.resize(255);
    ExpectSameUnpack(record);
  }
}

// One code of each kind at every nibble of the first groups of the
// unpacker's steps, among table codes, and the record ended after every
// nibble from there: each kind of code ends at every place of a group and
// of a packed byte, a run stops a group at each of its steps, and records
// end inside groups and inside codes (an odd count of nibbles ends in the
// fill nibble 0).
TEST(LineCodeDiff, EveryCodeAtEveryNibbleOfTheSteps) {
  const std::vector<std::vector<uint8_t>> codes = {
      {9, 4}, {0, 3, 10}, {0, 9, 5}, {0, 15, 15}, {0, 8, 0}, {8}, {0}, {0, 2}, {0, 12}};
  for (uint8_t table : {1, 4, 11}) {
    for (const auto& code : codes) {
      for (size_t at = 1; at < 64; ++at) {
        for (size_t end = at; end <= at + code.size() + 16; ++end) {
          std::vector<uint8_t> nibbles = {table};
          for (size_t k = 1; k < at; ++k) nibbles.push_back(static_cast<uint8_t>(1 + k % 7));
          nibbles.insert(nibbles.end(), code.begin(), code.end());
          for (size_t k = 0; nibbles.size() < end; ++k)
            nibbles.push_back(static_cast<uint8_t>(1 + k % 7));
          nibbles.resize(end);
          ExpectSameUnpack(RecordOf(nibbles));
          if (HasFailure()) return;
        }
      }
    }
  }
}

// The same over every position of both words of positions that the
// vector decoders keep for a record of up to 64 bytes, and of the words
// after them: each kind of code at every position up to 140 (a literal or
// a 0 split across the words' edge at 63 and 64 among them), between
// literals whose second nibbles are escapes or 0s, so that the stretches
// of escapes run through the edge; the record ended at every nibble from
// the code to 24 beyond it, and at 128 and 254 nibbles.
TEST(LineCodeDiff, EveryCodeAtEveryPositionOfBothWords) {
  const std::vector<std::vector<uint8_t>> codes = {
      {9, 4}, {0, 3, 10}, {0, 9, 5}, {0, 15, 15}, {0, 8, 0}, {8}, {0}, {0, 2}, {0, 12}, {8, 0}, {0, 0, 0}};
  const std::vector<std::vector<uint8_t>> fillers = {{3}, {12, 9}, {8, 0}, {0, 0, 7}, {5}, {14, 13}};
  for (uint8_t table : {1, 11}) {
    for (const auto& code : codes) {
      for (size_t at = 1; at <= 140; ++at) {
        std::vector<uint8_t> nibbles = {table};
        for (size_t k = 0; nibbles.size() < at; ++k) {
          const auto& f = fillers[k % fillers.size()];
          nibbles.insert(nibbles.end(), f.begin(), f.end());
        }
        nibbles.resize(at);
        nibbles.insert(nibbles.end(), code.begin(), code.end());
        for (size_t k = 0; nibbles.size() < 254; ++k) {
          const auto& f = fillers[(k * 5 + at) % fillers.size()];
          nibbles.insert(nibbles.end(), f.begin(), f.end());
        }
        std::vector<size_t> ends = {128, 254};
        for (size_t end = at; end <= at + code.size() + 24 && end <= 254; ++end) ends.push_back(end);
        for (size_t end : ends) {
          ExpectSameUnpack(RecordOf(std::vector<uint8_t>(nibbles.begin(), nibbles.begin() + end)));
          if (HasFailure()) return;
        }
      }
    }
  }
}

// Records of every length up to 64 bytes (and a few beyond) made of the
// codes that hold 0 nibbles, in every place: a 0 that a code takes in,
// 0s that begin codes back to back, runs in both words and several in a
// word, so that the guess of which 0s begin codes needs several rounds,
// and now and then more than the decoder gives it.
TEST(LineCodeDiff, RecordsDenseWithZeros) {
  std::mt19937_64 random(2024);
  const std::vector<std::vector<uint8_t>> codes = {{8, 0}, {13, 0}, {0, 0, 0}, {0, 3, 0}, {0, 0, 9},
                                                   {0, 8, 0}, {0, 9, 2}, {0, 8, 3}, {2}, {7}, {10, 0}};
  for (int i = 0; i < 60000; ++i) {
    const size_t bytes = i % 10 == 0 ? random() % 128 : random() % 65;
    std::vector<uint8_t> nibbles = {static_cast<uint8_t>(1 + random() % 11)};
    while (nibbles.size() < 2 * bytes) {
      const auto& code = codes[random() % codes.size()];
      nibbles.insert(nibbles.end(), code.begin(), code.end());
    }
    nibbles.resize(2 * bytes);
    ExpectSameUnpack(RecordOf(nibbles));
    if (HasFailure()) return;
  }
}

// The search for the codes' starts without a round for each 0, on 64 and
// on 128 positions, against walking the codes one by one: where it
// settles it gives the walk's starts and 0s; it settles for most records,
// and gives up on some, which the decoders then walk word by word.
template <typename Bits>
void ExpectStartsFoundOrRefused(size_t positions) {
  std::mt19937_64 random(99);
  size_t settled = 0, refused = 0;
  for (int i = 0; i < 100000; ++i) {
    // A table code, an escape 8..15 or a 0; the 0s dense in a third.
    const unsigned zero_odds = i % 3 == 0 ? 2 : 12;
    Bits high = 0, zero = 0;
    for (size_t p = 1; p < positions; ++p) {
      const unsigned r = static_cast<unsigned>(random() % zero_odds);
      if (r == 0) zero |= Bits{1} << p;
      else if (r <= 2) high |= Bits{1} << p;
    }
    Bits walked = 0, walked_zeros = 0;
    for (size_t p = 1; p < positions;) {
      walked |= Bits{1} << p;
      if (zero >> p & 1) {
        walked_zeros |= Bits{1} << p;
        p += 3;
      } else {
        p += high >> p & 1 ? 2 : 1;
      }
    }
    Bits starts = 0, zero_starts = 0;
    if (!FindStarts<Bits>(high, zero, &starts, &zero_starts)) {
      ++refused;
      continue;
    }
    ++settled;
    const Bits inside = positions == 8 * sizeof(Bits) ? ~Bits{0} : (Bits{1} << positions) - 1;
    if ((starts & inside) != walked || zero_starts != walked_zeros) {
      ADD_FAILURE() << positions << " positions, record " << i;
      return;
    }
  }
  EXPECT_GT(settled, refused);
  EXPECT_GT(refused, 0u);
}

TEST(LineCodeDiff, CodeStartsWithoutARoundForEachZero) {
  ExpectStartsFoundOrRefused<uint64_t>(64);
  ExpectStartsFoundOrRefused<unsigned __int128>(128);
  ExpectStartsFoundOrRefused<uint64_t>(37);
}

// A run of every length up to past a vector's width, starting at every
// position of the packer's vectors, in lines of every length around them.
TEST(LineCodeDiff, RunsAtEveryPositionOfAVector) {
  for (size_t n = 1; n <= 40; ++n) {
    for (size_t at = 0; at < n; ++at) {
      for (size_t run = 2; at + run <= n && run <= 20; ++run) {
        std::vector<uint8_t> line(n);
        for (size_t k = 0; k < n; ++k) line[k] = static_cast<uint8_t>("etaoin shrdlu"[k % 13]);
        for (size_t k = at; k < at + run; ++k) line[k] = at % 2 ? ' ' : 0xCD;
        ExpectSamePack(line);
        if (HasFailure()) return;
      }
    }
  }
}

// The vector packer's edges: a code of each length (a table code, a
// literal, a high literal) and a run's start and end at every position of
// every line length, so that each falls on every place of a chunk of 16
// characters and of a vector of 64, and on the line's last characters.
TEST(LineCodeDiff, CodesAndRunsAtEveryPositionOfEveryLength) {
  for (size_t n = 1; n <= kMaxLine; ++n) {
    for (size_t at = 0; at < n; ++at) {
      std::vector<uint8_t> line(n);
      for (size_t k = 0; k < n; ++k) line[k] = static_cast<uint8_t>("etaoin "[k % 7]);
      for (uint8_t c : {uint8_t{'x'}, uint8_t{0x80}, uint8_t{0xFF}, uint8_t{0xCD}}) {
        line[at] = c;
        ExpectPackedFormsAgree(line);
      }
      // A run from here: of three characters, and to the line's end.
      for (size_t k = at; k < n && k < at + 3; ++k) line[k] = ' ';
      ExpectPackedFormsAgree(line);
      for (size_t k = at; k < n; ++k) line[k] = 0xC4;
      ExpectPackedFormsAgree(line);
      if (HasFailure()) return;
    }
  }
}

// Runs of the lengths around the 127 cap and the vectors' widths, from
// every position, NULs at the start among them; and lines past the longest,
// of which PackLine packs the first 254 characters.
TEST(LineCodeDiff, LongRunsFromEveryPositionAndLinesPastTheLongest) {
  for (size_t n : {size_t{63}, size_t{64}, size_t{65}, size_t{128}, size_t{129}, size_t{191},
                   size_t{192}, size_t{200}, kMaxLine}) {
    for (size_t at = 0; at < n; ++at) {
      for (size_t run : {2, 3, 4, 16, 17, 63, 64, 65, 126, 127, 128, 129, 130, 200, 254}) {
        if (at + run > n) continue;
        for (uint8_t c : {uint8_t{0}, uint8_t{'-'}, uint8_t{0xB3}}) {
          std::vector<uint8_t> line(n);
          for (size_t k = 0; k < n; ++k) line[k] = static_cast<uint8_t>("NEAR EDGE "[k % 10]);
          for (size_t k = at; k < at + run; ++k) line[k] = c;
          ExpectPackedFormsAgree(line);
        }
      }
      if (HasFailure()) return;
    }
  }
  for (size_t n = kMaxLine; n <= kMaxLine + 50; ++n) {
    std::vector<uint8_t> line(n);
    for (size_t k = 0; k < n; ++k) line[k] = static_cast<uint8_t>(k % 3 ? 'e' : 0x90 + k % 7);
    std::vector<uint8_t> out(kMaxRecord);
    const size_t L = PackLine(line.data(), n, out.data());
    const std::vector<uint8_t> want = ReferencePack(line.data(), kMaxLine);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + L), want) << n;
  }
}

// The table choice counts every character of every line length up to the
// longest: one character of each table at each position of a vector (the
// last positions of the line among them), in lines of characters no table
// holds, so that each count and tie turns on the character at that place.
TEST(LineCodeDiff, TableCharacterAtEveryPositionOfEveryLength) {
  std::vector<uint8_t> table_chars;
  for (const auto& table : CharTables)
    for (uint8_t c : table) table_chars.push_back(c);
  for (size_t n = 1; n <= kMaxLine; ++n) {
    for (size_t at = 0; at < n; ++at) {
      std::vector<uint8_t> line(n, 'x');
      for (uint8_t c : {table_chars[(n + at) % table_chars.size()], uint8_t{0xCD}, uint8_t{'E'}}) {
        line[at] = c;
        ExpectChoicesAgree(line);
        // A tie: the same count for a table of a lower number further on.
        line[n - 1 - at] = 'e';
        ExpectChoicesAgree(line);
        line.assign(n, 'x');
      }
      if (HasFailure()) return;
    }
  }
}

// Records one change away from the packer's: every nibble of the packer's
// record of each line changed to every other value, a byte added or taken
// off. Each of them that the reader takes for the packer's must be it;
// and the packer's own are taken, but for the few that the unpacker hands
// to its walker.
TEST(LineCodeDiff, RecordsNearThePackersAreTakenOnlyWhenTheyAreIt) {
  HelpSource help(11), manual(12, SourceKind::kManual);
  size_t sound = 0, taken = 0;
  for (int i = 0; i < 1200; ++i) {
    const std::string s = i % 2 ? help.NextLine() : manual.NextLine();
    const std::vector<uint8_t> line(s.begin(), s.end());
    const std::vector<uint8_t> record = ReferencePack(line.data(), line.size());
    ++sound;
    if (ExpectPackersOnlyWhenPacked(record)) ++taken;
    for (size_t k = 0; k < 2 * record.size(); ++k) {
      for (uint8_t v = 0; v < 16; ++v) {
        std::vector<uint8_t> changed = record;
        const unsigned shift = k % 2 ? 4 : 0;
        if (((changed[k / 2] >> shift) & 15) == v) continue;
        changed[k / 2] = static_cast<uint8_t>((changed[k / 2] & ~(15u << shift)) | (v << shift));
        ExpectDecodersAgree(changed);
        ExpectPackersOnlyWhenPacked(changed);
      }
    }
    std::vector<uint8_t> longer = record;
    longer.push_back(0);
    ExpectPackersOnlyWhenPacked(longer);
    if (!record.empty()) {
      ExpectPackersOnlyWhenPacked(std::vector<uint8_t>(record.begin(), record.end() - 1));
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(taken, sound * 9 / 10) << "the reader saw too few of the packer's records";
}

}  // namespace
}  // namespace qh::bench
