// A PageSink that makes the calls of another on a thread of its own, in
// the order given, so that the thread that puts the pages together does
// not wait while the file system creates and fills them (creating the
// 1614 pages of the benchmark's file takes about as long as rendering
// them on one thread).
#ifndef QH_EXPORTER_PIPED_SINK_H_
#define QH_EXPORTER_PIPED_SINK_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "exporter/site_export.h"

namespace qh {

class PipedSink : public PageSink {
 public:
  // Calls sink, which must outlive this, with at most `most` bytes of text
  // waiting at once (a larger text waits alone). Without a thread of its
  // own (the system gives none) every call is made at once.
  PipedSink(PageSink& sink, size_t most);
  // Drops the calls still waiting and waits for the one being made.
  ~PipedSink() override;
  PipedSink(const PipedSink&) = delete;
  PipedSink& operator=(const PipedSink&) = delete;

  // Each hands its call on and returns 0, or the error code of a call that
  // failed before it (nothing more is then made; failed_page() tells
  // which page it befell).
  int Begin(const std::string& name) override;
  int Write(std::string_view text) override;
  int End() override;
  // Write, the text moved rather than copied.
  int Take(std::string&& text);

  // Waits until every call given has been made. 0 or the first failure's
  // error code.
  int Finish();
  // The page begun last when the first failure came.
  const std::string& failed_page() const { return failed_page_; }

 private:
  struct Call {
    enum class Kind { kBegin, kWrite, kEnd };
    Kind kind;
    std::string text;  // the page's name, or the text to write
  };
  int Hand(Call call);
  int Make(const Call& call);  // on the sink, 0 or its error code
  void Run();

  PageSink& sink_;
  const size_t most_;
  std::string page_;  // begun last, by whichever thread makes the calls
  std::string failed_page_;
  std::mutex mutex_;
  std::condition_variable changed_;  // a call given, made, or the end
  std::deque<Call> calls_;           // given, not yet made
  size_t waiting_ = 0;               // bytes of text in calls_
  bool busy_ = false;                // a call is being made
  bool ending_ = false;
  int failed_ = 0;
  std::thread thread_;
};

}  // namespace qh

#endif  // QH_EXPORTER_PIPED_SINK_H_
