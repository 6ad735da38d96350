// Where build, text and source write their result: standard output ("-"),
// or a named file that appears whole or not at all. A named file is
// written as a temporary file beside it and renamed at the end, so that a
// failure leaves no part-written file and any old file untouched.
#ifndef QH_PLATFORM_OUTPUT_FILE_H_
#define QH_PLATFORM_OUTPUT_FILE_H_

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/block_io.h"
#include "platform/platform.h"
#include "platform/write_behind.h"

namespace qh {

enum class OutputRefusal {
  kNone,
  kIsInput,  // the output names the input file (also through a link)
  kExists,   // the output exists and replacing was not asked for
  // The output is a directory, a device, a pipe or a socket: a renamed
  // file would take its place (replacing /dev/null, say).
  kNotRegular,
  // The output is a symbolic link, which a renamed file would replace
  // (/dev/stdout among them).
  kLink,
};

// The message for a refusal, after the output's name.
std::string RefusalText(OutputRefusal refusal);

// The message for a failure of OutputFile: "exists; ..." for EEXIST (a
// file of that name appeared meanwhile), else "cannot write: REASON", and
// "; not written" for a file.
std::string WriteFailureText(int code, bool is_stdout);

// What stands against writing output (may be "-") for an input, replacing
// an existing file only when replace is set; is_input tells whether a name
// names the input (standard input among them).
OutputRefusal CheckOutput(Platform& os, const std::string& output,
                          const std::function<bool(const std::string&)>& is_input, bool replace);
// The same for the input that the handle has open.
OutputRefusal CheckOutput(Platform& os, const std::string& output, Handle input, bool replace);

class OutputFile {
 public:
  // name: a file, or "-" for standard output (the console of os).
  OutputFile(Platform& os, std::string name) : os_(os), name_(std::move(name)) {}
  // An output that was not committed is abandoned.
  ~OutputFile() {
    Abandon();
    FinishForgetting();
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file (nothing for standard output), with the
  // permissions, owner and group of the file it is to replace when there
  // is one (as far as the process may set them), and lets the system free
  // the memory that holds the bytes of that file, on a thread of its own,
  // while the new one is written. What is written is sent out to the device
  // behind the writing (WriteBehind). 0 or an error code.
  int Open();
  // 0 or an error code. Standard output's failures show at the end of the
  // run (the program checks its console then).
  int Write(const void* bytes, size_t n);
  // Writes out the rest and gives the file its name, replacing an existing
  // one only when replace is set. 0 or an error code (EEXIST when a file
  // of that name appeared meanwhile); after a failure nothing of the
  // output is left (but see TellLeftOver).
  int Commit(bool replace);
  // Removes the temporary file.
  void Abandon();
  // Where a temporary file that cannot be removed is told of (its name
  // and the system's error code), which is then all that is left; unset,
  // it is not told.
  void TellLeftOver(std::function<void(const std::string& temp, int code)> tell) {
    tell_left_over_ = std::move(tell);
  }

  // The temporary file (-1 for standard output, or before Open): a caller
  // may write to it by position and read it back, when nothing it wrote
  // through Write is pending.
  Handle handle() const { return handle_; }
  const std::string& name() const { return name_; }
  bool is_stdout() const { return name_ == kStandardStream; }
  uint64_t count() const { return writer_ ? writer_->count() : stdout_count_; }
  // For a caller that writes the temporary file through a BlockWriter of
  // its own (BlockWriter::SendOutBehind); null for standard output.
  WriteBehind* behind() const { return behind_.get(); }

 private:
  Platform& os_;
  std::string name_;
  std::string temp_;
  Handle handle_ = -1;
  std::unique_ptr<BlockWriter> writer_;
  std::unique_ptr<WriteBehind> behind_;  // stopped before the file is closed
  uint64_t stdout_count_ = 0;
  std::function<void(const std::string&, int)> tell_left_over_;
  std::thread forgetting_;  // ForgetCachedBytes of the file replaced

  void FinishForgetting() {
    if (forgetting_.joinable()) forgetting_.join();
  }
};

// Removes a file this program made, which must not be left: retried once
// (a failure may pass). 0 or the last error code.
int RemoveMadeFile(Platform& os, const std::string& name);

// A name for a temporary file beside path: its directory, then
// ".NAME.N.tmp".
std::string TempNameBeside(const std::string& path, int n);

// Creates a new temporary file beside path (CreateNew, readable back),
// taking the first free name. 0 with *temp and *handle set, or an error
// code.
int CreateTempBeside(Platform& os, const std::string& path, std::string* temp, Handle* handle);

}  // namespace qh

#endif  // QH_PLATFORM_OUTPUT_FILE_H_
