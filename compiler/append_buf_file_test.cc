/*
 * Runs AppendBufFile over in-memory files and checks the bytes written, the returned status and
 * the console text. The fixture opens a source and a destination through a platform that can make
 * a chosen call fail. Faults therefore strike inside the ordinary copy path, at the flush, a fill
 * or a direct write.
 */
#include "compiler/append_buf_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake_platform.h"

namespace qh {
namespace {

class AppendBufFileTest : public ::testing::Test {
 protected:
  // Opens "in" (holding content) for reading and "out" for writing, with
  // prefix already written through out's data area.
  void Open(const std::string& content, const std::string& prefix) {
    memory_.SetFile("in", content);
    ASSERT_EQ(BufOpen(faults_, "in", kModeRead, in_, kBufFileSize), 0);
    ASSERT_EQ(BufOpen(faults_, "out", kModeCreate, out_, kBufFileSize), 0);
    ASSERT_EQ(BufWrite(out_, reinterpret_cast<const uint8_t*>(prefix.data()),
                       static_cast<uint16_t>(prefix.size()), 0),
              0);
  }
  std::string Content(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
  }

  // faults_ is constructed from memory_, so memory_ has to be declared first.
  MemoryPlatform memory_;
  FaultPlatform faults_{memory_};
  BufFile in_, out_;
};

TEST_F(AppendBufFileTest, WholeCopyEndsWithEndOfFile) {
  std::string content = Content(2500);
  Open(content, "HEAD");
  EXPECT_EQ(AppendBufFile(in_, out_, INT32_MAX), kStatusEof);
  ASSERT_EQ(BufClose(out_), 0);
  EXPECT_EQ(memory_.FileBytes("out"), "HEAD" + content);
  // One flush, then one write per data area of the source: 980, 980, 540.
  EXPECT_EQ(faults_.Calls(FakeOp::kWrite, "out"), 4);
  EXPECT_EQ(out_.BufIndex, kBufHeaderSize);
}

TEST_F(AppendBufFileTest, LimitStopsTheCopyWithZero) {
  std::string content = Content(2500);
  Open(content, "");
  EXPECT_EQ(AppendBufFile(in_, out_, 1000), 0);
  // The bytes are in the file without a BufClose, because the copy bypasses out_'s data area.
  EXPECT_EQ(memory_.FileBytes("out"), content.substr(0, 1000));
  // What was not copied is still there to take.
  EXPECT_EQ(in_.BufLeft, 960);
  // A limit of 0 skips the loop, so the result is that of the flush alone, even with 960 bytes
  // waiting in in_.
  EXPECT_EQ(AppendBufFile(in_, out_, 0), 0);
}

TEST_F(AppendBufFileTest, FailuresReturnTheFailingStep) {
  struct Case {
    const char* what;
    Fault fault;
    Status want;
    bool alarm;
  };
  // The first write to "out" is the flush of HEAD; the second and third carry the first two source
  // areas. The third stops after 100 of 980 bytes with code 0, which AppendBufFile turns into
  // kStatusShortWrite.
  const Case cases[] = {
      {"flush of the destination", {FakeOp::kWrite, 1, false, 28, -1, "out"}, 28, false},
      {"direct write", {FakeOp::kWrite, 2, false, 5, -1, "out"}, 5, false},
      {"short direct write", {FakeOp::kWrite, 3, false, 0, 100, "out"}, kStatusShortWrite, false},
      {"read of the source", {FakeOp::kRead, 2, false, 5, -1, "in"}, 5, true},
      {"position query of a fill", {FakeOp::kSeek, 1, false, 29, -1, "in"}, 29, true},
  };
  for (const Case& c : cases) {
    // Fresh platforms for each case keep call counts and console text from carrying over.
    MemoryPlatform memory;
    FaultPlatform faults(memory);
    memory.SetFile("in", Content(2500));
    BufFile in, out;
    ASSERT_EQ(BufOpen(faults, "in", kModeRead, in, kBufFileSize), 0);
    ASSERT_EQ(BufOpen(faults, "out", kModeCreate, out, kBufFileSize), 0);
    ASSERT_EQ(BufWrite(out, reinterpret_cast<const uint8_t*>("HEAD"), 4, 0), 0);
    faults.AddFault(c.fault);
    EXPECT_EQ(AppendBufFile(in, out, INT32_MAX), c.want) << c.what;
    std::string alarm = "\a\a\a***** Wow ****" + std::to_string(c.want) + "\r\n";
    EXPECT_EQ(memory.console(), c.alarm ? alarm : "") << c.what;
  }
}

TEST_F(AppendBufFileTest, AlarmShowsTheStatusUnsigned) {
  Open(Content(10), "");
  faults_.AddFault({FakeOp::kRead, 1, false, 0xFFF0, -1, "in"});
  Status status = AppendBufFile(in_, out_, INT32_MAX);
  EXPECT_EQ(static_cast<uint16_t>(status), 0xFFF0);
  // The alarm casts the status to 16 bits unsigned, so 0xFFF0 shows as 65520 and not as a negative
  // number.
  EXPECT_EQ(memory_.console(), "\a\a\a***** Wow ****65520\r\n");
}

}  // namespace
}  // namespace qh
