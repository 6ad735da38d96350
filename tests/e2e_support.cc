/*
 * Gives the end-to-end tests their expected values and their place to work. SplitLines is the
 * model at the centre: IndexMatchesSource compares its lines with what ParseHelpFile reads from
 * the compiled bytes, and QbuildConsole derives the expected console text from the same lines.
 * Each test object owns one temporary directory, made in the constructor and removed in the
 * destructor, and the fixture's program runs go through Run, which makes that directory the
 * working one.
 */
#include "tests/e2e_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace qh::test {
namespace {

constexpr size_t kEntryBytes = 27;
constexpr size_t kTitleMax = 20;
constexpr char kFormatTagText[] = "!QUELM FORMAT 2.0!";

// The bytes are little-endian, so 51 00 00 00 (hex) gives 81. Each char passes through uint8_t
// first, since a negative char would otherwise spread its sign over the higher bits.
uint32_t Le32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// b must hold kEntryBytes bytes: one for the title's length, 20 for the title, four for the offset
// at 21 and two for the count at 25, which makes 27.
HelpEntry ParseEntry(std::string_view b) {
  HelpEntry e;
  // A length byte above 20 counts as 20, so the title cannot run into the offset field; title_rest
  // is then empty.
  size_t length = std::min<size_t>(static_cast<uint8_t>(b[0]), kTitleMax);
  e.title = std::string(b.substr(1, length));
  e.title_rest = std::string(b.substr(1 + length, kTitleMax - length));
  e.offset = static_cast<int32_t>(Le32(b, 21));
  e.line_count = static_cast<uint16_t>(static_cast<uint8_t>(b[25]) |
                                       static_cast<uint8_t>(b[26]) << 8);
  return e;
}

// A chapter's name: from the second character up to the first blank.
std::string ChapterName(std::string_view line) {
  std::string_view name = line.substr(1);
  // Without a blank, find gives npos and the whole rest of the line is the name.
  name = name.substr(0, name.find(' '));
  return std::string(name.substr(0, kTitleMax));
}

}  // namespace

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  // An empty file sets the fail bit of bytes, not of in, so it comes back as "" and not as
  // nullopt.
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

bool WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The flush comes before the test of the stream, so that an error in writing out the buffered
  // bytes counts too. A failed open leaves the stream failed and also ends here as false.
  return static_cast<bool>(out.flush());
}

std::string HexListing(std::string_view listing) {
  std::string bytes;
  // The first digit of a pair waits here, -1 meaning none. It survives blanks and comments, so "4
  // 1" gives the one byte 0x41; a single digit left at the end yields nothing.
  int pending = -1;
  bool comment = false;
  for (char c : listing) {
    if (c == '\n') comment = false;
    if (comment || c == '#') {
      comment = true;
      continue;
    }
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) continue;
    if (pending < 0) {
      pending = digit;
    } else {
      bytes.push_back(static_cast<char>(pending << 4 | digit));
      pending = -1;
    }
  }
  return bytes;
}

std::string Testdata(const std::string& name) {
  std::optional<std::string> bytes = ReadFile(kTestdataDir + "/" + name);
  if (!bytes) ADD_FAILURE() << "missing test data " << name;
  return bytes.value_or("");
}

std::string GoldenHelpFile(const std::string& name) {
  return HexListing(Testdata(name + ".HLX.hex"));
}

// max must be at least 1, because a pass that takes no character would repeat forever.
std::vector<std::string> SplitLines(std::string_view source, size_t max) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (;;) {
    std::string line;
    bool ended = false;  // by a line end or the length limit
    while (!ended) {
      // A full line is cut before the next character is looked at, so a CR right behind it ends a
      // further, empty line: with max 3, "abc\r\nd" gives "abc", "" and "d".
      if (line.size() >= max) break;
      if (at == source.size()) break;
      char c = source[at++];
      if (c != '\r') {
        line.push_back(c);
        continue;
      }
      if (at == source.size()) break;  // a CR last counts as the file's end
      if (source[at] == '\n') ++at;
      ended = true;
    }
    // A line that reached max also leaves the inner loop with ended false; the size test keeps it
    // from being taken for the end of the file.
    if (!ended && line.size() < max) {  // the end of the file
      if (!line.empty() && line.back() == '\x1a') line.pop_back();
      if (!line.empty()) lines.push_back(line);
      return lines;
    }
    lines.push_back(line);
  }
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

bool IsChapterLine(std::string_view line) {
  return !line.empty() && line[0] == '\f';
}

// On an error the result keeps what was read up to that point, so callers look at error before
// they use the rest.
HelpFile ParseHelpFile(std::string_view bytes) {
  HelpFile file;
  if (bytes.size() < kEntryBytes) {
    file.error = "shorter than a header entry";
    return file;
  }
  file.header = ParseEntry(bytes.substr(0, kEntryBytes));
  const int64_t first = file.header.offset;
  // The first record begins where the index ends, so the offset is a multiple of 27: 27 means no
  // chapters, 54 means one, and 28 is refused. The lower bound also rejects negative values before
  // the casts to size_t below.
  if (first < static_cast<int64_t>(kEntryBytes) || first % kEntryBytes != 0 ||
      first > static_cast<int64_t>(bytes.size())) {
    file.error = "header Offset " + std::to_string(first) + " is no index size";
    return file;
  }
  for (size_t at = kEntryBytes; at < static_cast<size_t>(first); at += kEntryBytes)
    file.chapters.push_back(ParseEntry(bytes.substr(at, kEntryBytes)));
  // Each record is a length byte and that many bytes. A first record of length 3 starts at 0 and
  // the next at 4; a length of 0 gives an empty record and still moves on by one.
  for (size_t at = static_cast<size_t>(first); at < bytes.size();) {
    size_t length = static_cast<uint8_t>(bytes[at]);
    if (at + 1 + length > bytes.size()) {
      file.error = "the last line record is cut off";
      return file;
    }
    file.record_starts.push_back(static_cast<uint32_t>(at - first));
    file.records.emplace_back(bytes.substr(at + 1, length));
    at += 1 + length;
  }
  return file;
}

::testing::AssertionResult IndexMatchesSource(std::string_view source,
                                              std::string_view compiled) {
  const std::vector<std::string> lines = SplitLines(source);
  struct Chapter {
    std::string name;
    size_t first_line;
    size_t line_count;
  };
  std::vector<Chapter> want;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (IsChapterLine(lines[i])) want.push_back({ChapterName(lines[i]), i, 0});
    // The chapter line itself is counted, and lines before the first chapter belong to none:
    // "\fA", "x", "\fB" give the counts 2 and 1.
    if (!want.empty()) ++want.back().line_count;
  }

  const HelpFile file = ParseHelpFile(compiled);
  auto fail = [](auto... what) {
    auto result = ::testing::AssertionFailure();
    (result << ... << what);
    return result;
  };
  if (!file.error.empty()) return fail(file.error);
  const HelpEntry& header = file.header;
  if (header.title != kFormatTagText) return fail("header Title ", header.title);
  // Two chapters need 27 * 3 = 81. Equality here also means that file.chapters has as many entries
  // as want, which the loop over k relies on.
  if (header.offset != static_cast<int32_t>(kEntryBytes * (want.size() + 1)))
    return fail("header Offset ", header.offset, " for ", want.size(), " chapters");
  // The header entry carries the line count of the last chapter, or of the whole source when it
  // has no chapter.
  size_t last_count = want.empty() ? lines.size() : want.back().line_count;
  if (header.line_count != last_count)
    return fail("header LineCount ", header.line_count, ", want ", last_count);
  // This must come before the loops below, which index record_starts and records by line number.
  if (file.records.size() != lines.size())
    return fail(file.records.size(), " line records for ", lines.size(), " lines");
  for (size_t k = 0; k < want.size(); ++k) {
    const HelpEntry& got = file.chapters[k];
    const Chapter& w = want[k];
    if (got.title != w.name) return fail("chapter ", k + 1, " Title ", got.title);
    if (static_cast<uint32_t>(got.offset) != file.record_starts[w.first_line])
      return fail("chapter ", k + 1, " Offset ", got.offset);
    if (got.line_count != w.line_count)
      return fail("chapter ", k + 1, " LineCount ", got.line_count);
  }
  std::vector<const HelpEntry*> entries = {&header};
  for (const HelpEntry& e : file.chapters) entries.push_back(&e);
  for (size_t k = 0; k < entries.size(); ++k) {
    if (entries[k]->title_rest.find_first_not_of('\0') != std::string::npos)
      return fail("entry ", k, ": bytes behind the Title are not zero");
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& record = file.records[i];
    const size_t n = lines[i].size();
    // A low nibble of 0 in the first byte marks the raw form, which is that byte plus the line
    // unchanged: 6 bytes for a line of 5 characters. Another form may take at most 5 there.
    bool raw = !record.empty() && (record[0] & 0x0F) == 0;
    bool fits = n == 0 ? record.empty()
                : raw  ? record.size() == n + 1
                       : record.size() <= n && (record[0] & 0x0F) <= 11;
    if (!fits)
      return fail("line ", i + 1, " of ", n, " characters has a record of ",
                  record.size(), " bytes");
  }
  return ::testing::AssertionSuccess();
}

std::string StatisticsLine(int64_t source_size, int64_t compiled_size) {
  // Multiplying before dividing keeps the whole percent: 3000 bytes compiled to 1000 give 100 - 33
  // = 67. A result larger than its source gives a negative number, 100 to 150 bytes being -50.
  int64_t gained = source_size == 0 ? 0 : 100 - compiled_size * 100 / source_size;
  return "Original file: " + std::to_string(source_size / 1024) +
         "K, New file (with index):  " + std::to_string(compiled_size / 1024) +
         "K, Percent gained: " + std::to_string(gained) + "%\r\n";
}

std::string QbuildConsole(std::string_view source, int64_t compiled_size) {
  std::string console = kQbuildBanner;
  int64_t source_size = 0;
  int chapter = 0;
  for (const std::string& line : SplitLines(source)) {
    if (IsChapterLine(line)) console += "Chapter " + std::to_string(++chapter) + "\r";
    // Each line counts with two bytes for its end, whatever the source really has there: the 3
    // bytes of "a\rb" count as 6.
    source_size += static_cast<int64_t>(line.size()) + 2;
  }
  return console + StatisticsLine(source_size, compiled_size);
}

RunOptions AsNobody() {
  RunOptions options;
  options.unprivileged = true;
  return options;
}

RunOptions WithFileSizeLimit(uint64_t bytes) {
  RunOptions options;
  options.file_size_limit = bytes;
  return options;
}

bool SkippedUnprivileged(const RunOptions& options, const RunResult& run,
                         const std::string& what) {
  // Only EACCES in a run that asked for the unprivileged user is excused; other failures to start
  // are left for the test to report.
  if (!options.unprivileged || run.start_errno != EACCES) return false;
  std::cout << "[  SKIPPED ] " << what
            << ": the program cannot be reached by the user nobody\n";
  return true;
}

E2eTest::E2eTest() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qh_e2e_XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs the string's own buffer. When it
  // fails, dir_ stays empty and the destructor removes nothing.
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a directory from " << pattern;
  } else {
    dir_ = pattern;
  }
}

E2eTest::~E2eTest() {
  std::error_code ignored;
  // The error_code form does not report failures by throwing, which would end the whole test
  // program from a destructor.
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

// Besides emptying the directory this sets its mode back to 0700, so a case that needs
// OpenToEveryone must call it again afterwards.
void E2eTest::Fresh() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(dir_, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
  ::chmod(dir_.c_str(), 0700);
}

void E2eTest::Put(const std::string& name, std::string_view bytes) {
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_TRUE(WriteFile(Path(name), bytes)) << name;
}

std::string E2eTest::Get(const std::string& name) {
  std::optional<std::string> bytes = ReadFile(Path(name));
  if (!bytes) {
    ADD_FAILURE() << "cannot read " << name;
    return "";
  }
  return *bytes;
}

bool E2eTest::Exists(const std::string& name) const {
  struct stat st;
  // lstat does not follow links, so a link whose target is missing still exists here.
  return ::lstat(Path(name).c_str(), &st) == 0;
}

std::vector<std::string> E2eTest::Files(const std::string& sub) const {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry :
       std::filesystem::directory_iterator(sub.empty() ? dir_ : Path(sub), ignored))
    names.push_back(entry.path().filename().string());
  // The iterator's order is unspecified; sorting lets tests compare with a fixed list. A directory
  // that cannot be opened gives an empty list.
  std::sort(names.begin(), names.end());
  return names;
}

void E2eTest::MakeDir(const std::string& name) {
  // create_directories returns false when the directory is already there, so that fails the test
  // as well.
  ASSERT_TRUE(std::filesystem::create_directories(Path(name))) << name;
}

void E2eTest::Symlink(const std::string& target, const std::string& name) {
  std::filesystem::create_symlink(target, Path(name));
}

void E2eTest::OpenToEveryone() { ::chmod(dir_.c_str(), 0777); }

RunResult E2eTest::Qbuild(const std::vector<std::string>& args, RunOptions options) {
  return Run(kQbuild, args, options);
}

RunResult E2eTest::Qunbuild(const std::vector<std::string>& args, RunOptions options) {
  return Run(kQunbuild, args, options);
}

RunResult E2eTest::Qhelp(const std::vector<std::string>& args, RunOptions options) {
  return Run(kQhelp, args, options);
}

RunResult E2eTest::Run(const std::string& binary, const std::vector<std::string>& args,
                       RunOptions options) {
  // options is a copy, so the caller's cwd stays as it was.
  options.cwd = dir_;
  return RunProgram(binary, args, options);
}

RunOptions E2eTest::WithPartialRead(const std::string& file, int nth, long keep) const {
  return WithShim(
      {"QH_SHIM_PARTIAL=" + file + " " + std::to_string(nth) + " " + std::to_string(keep)});
}

RunOptions E2eTest::WithShim(const std::vector<std::string>& settings) const {
  RunOptions options;
  // The shim knows the directory as the system resolves it.
  const std::string real = std::filesystem::canonical(dir_).string();
  // The sanitizers' runtime then comes second, behind the shim.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Settings already in ASAN_OPTIONS are kept in front, joined by a colon. AddressSanitizer
  // otherwise refuses to start when its runtime is not the first library loaded.
  options.env = {"LD_PRELOAD=" + kIoShim, "QH_SHIM_DIR=" + real,
                 "ASAN_OPTIONS=" + std::string(asan && *asan ? std::string(asan) + ":" : "") +
                     "verify_asan_link_order=0"};
  options.env.insert(options.env.end(), settings.begin(), settings.end());
  return options;
}

}  // namespace qh::test
