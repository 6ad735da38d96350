#include "fault/hostile_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "decompiler/line_unpacker.h"
#include "decompiler/qunbuild_driver.h"
#include "platform/fake_platform.h"
#include "tests/run_program.h"

namespace qh {
namespace {

// The records of a file from pos to the first one that does not fit.
std::vector<std::string> RecordsFrom(const std::string& file, size_t pos) {
  std::vector<std::string> records;
  while (pos < file.size()) {
    size_t L = static_cast<uint8_t>(file[pos]);
    if (pos + 1 + L > file.size()) break;
    records.push_back(file.substr(pos + 1, L));
    pos += 1 + L;
  }
  return records;
}

TEST(HostileFilesTest, SampleIsIntactAndCoversTheHardRecords) {
  const std::string compiled = HostileSampleCompiled();
  ASSERT_FALSE(compiled.empty());
  MemoryPlatform memory;
  memory.SetFile("in", compiled);
  ASSERT_EQ(RunQunbuild({"in", "out"}, memory), 0);
  EXPECT_EQ(memory.FileBytes("out"), HostileSampleText());
  // More than one data area of text, so failures lose flushed lines too,
  // and a record of the largest size.
  EXPECT_GT(HostileSampleText().size(), 2 * 980u);
  bool has_255 = false;
  std::string oracle;
  const size_t index = static_cast<uint8_t>(compiled[21]) | static_cast<uint8_t>(compiled[22]) << 8;
  for (const std::string& r : RecordsFrom(compiled, index)) {
    has_255 |= r.size() == 255;
    oracle += ReferenceLine(reinterpret_cast<const uint8_t*>(r.data()), r.size()) + "\r\n";
  }
  EXPECT_TRUE(has_255);
  // The reference unpacker agrees with the real one on every good record.
  EXPECT_EQ(oracle, HostileSampleText());
}

// The real sweep (fault/sweep.sh) runs the real qunbuild on the files that
// write_hostile_files leaves in a directory, each against its NAME.want.
// They must be the very files and outcomes of the list, one file for each
// name (a name twice would put one file in place of another), with the
// files the faults of qbuild used to leave among them.
TEST(HostileFilesTest, WrittenFilesAreTheOnesTheSweepRuns) {
  const std::vector<HostileFile> files = HostileFiles();
  char dir[] = "/tmp/qh_hostile_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const test::RunResult run = test::RunProgram(QH_WRITE_HOSTILE_FILES, {dir});
  ASSERT_EQ(run.exit_code, 0) << test::Describe(run);
  auto read = [&dir](const std::string& name) {
    std::ifstream in(std::string(dir) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string manifest;
  std::set<std::string> names;
  for (const HostileFile& f : files) {
    EXPECT_TRUE(names.insert(f.name).second) << f.name;
    manifest += f.name + " " + std::to_string(f.exit_code) + "\n";
    EXPECT_TRUE(read(f.name) == f.bytes) << f.name;
    EXPECT_TRUE(read(f.name + ".want") == f.output) << f.name;
    EXPECT_NE(f.bytes, HostileSampleCompiled()) << f.name;
  }
  EXPECT_EQ(read("manifest"), manifest);
  for (const char* left : {"left_copy_cut.HLX", "left_linked.HLX"})
    EXPECT_EQ(names.count(left), 1u) << left;
  std::filesystem::remove_all(dir);
}

TEST(HostileFilesTest, QunbuildEndsEachAsExpected) {
  int normal = 0, refused = 0;
  for (const HostileFile& f : HostileFiles()) {
    MemoryPlatform memory;
    memory.SetFile("in", f.bytes);
    const int code = RunQunbuild({"in", "out"}, memory);
    EXPECT_EQ(code, f.exit_code) << f.name << ": " << f.why;
    EXPECT_EQ(memory.console(),
              kQunbuildBanner + (f.message.empty() ? "" : f.message + "\r\n"))
        << f.name;
    EXPECT_EQ(memory.FileBytes("in"), f.bytes) << f.name;
    ASSERT_TRUE(memory.HasFile("out")) << f.name;
    // Exactly: for a refused file, what the flushes before the failure
    // passed on.
    EXPECT_TRUE(memory.FileBytes("out") == f.output) << f.name;
    ++(f.exit_code == 0 ? normal : refused);
  }
  std::printf("hostile files: %d ended normally, %d refused\n", normal, refused);
  EXPECT_GT(normal, 0);
  EXPECT_GT(refused, 0);
}

// The unpacker on every record of every damaged file (the records that
// follow one another from position 27) and, for the files made by hand, on
// every byte taken as a length byte: it stays inside the record and inside
// 255 characters (the buffers are exactly as large, so the sanitizers see
// any step outside) and gives what the line code says.
TEST(HostileFilesTest, UnpackerStaysInsideEveryRecord) {
  size_t records = 0;
  auto check = [&records](const std::string& name, const uint8_t* bytes, size_t L) {
    auto record = std::make_unique<uint8_t[]>(L);
    std::copy(bytes, bytes + L, record.get());
    auto line = std::make_unique<uint8_t[]>(kMaxText);
    const size_t n = UnpackLine(record.get(), L, line.get());
    ASSERT_LE(n, kMaxText) << name;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(line.get()), n),
              ReferenceLine(record.get(), L))
        << name;
    ++records;
  };
  for (const HostileFile& f : HostileFiles()) {
    if (f.name.starts_with("cut_")) continue;  // prefixes of the sample
    const bool by_hand = !f.name.starts_with("random") && !f.name.starts_with("offset");
    const auto* b = reinterpret_cast<const uint8_t*>(f.bytes.data());
    size_t framed = 27;
    for (size_t pos = by_hand ? 0 : 27; pos < f.bytes.size(); ++pos) {
      const size_t L = b[pos];
      if (pos + 1 + L > f.bytes.size()) continue;
      if (by_hand || pos == framed) check(f.name, b + pos + 1, L);
      if (pos == framed) framed += 1 + L;
    }
  }
  std::printf("records unpacked: %zu\n", records);
}

}  // namespace
}  // namespace qh
