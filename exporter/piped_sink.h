// A PageSink that makes the calls of another on threads of its own, so that
// the thread that puts the pages together does not wait while the file
// system creates and fills them: one thread for each of the sink's lanes,
// each page in the next lane in turn, the calls of each page in the order
// given. Creating the pages of a site of short chapters costs the system
// more than rendering them: a new file in a folder of thousands waits for
// the folder (about 30 microseconds here), and meanwhile the pages of the
// other lanes are filled.
#ifndef QH_EXPORTER_PIPED_SINK_H_
#define QH_EXPORTER_PIPED_SINK_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "exporter/site_export.h"

namespace qh {

class PipedSink : public PageSink {
 public:
  // Calls sink, which must outlive this, with at most `most` bytes of text
  // waiting at once (a larger text waits alone), in up to `lanes` of its
  // lanes. Without a thread of its own (the system gives none) every call
  // is made at once. spin: the waits spin a while before they sleep
  // (WaitWhileEqual).
  PipedSink(PageSink& sink, size_t most, size_t lanes = 1, bool spin = true);
  // Drops the calls still waiting and waits for those being made.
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
  // The page of the first failure.
  const std::string& failed_page() const { return failed_page_; }

 private:
  struct Call {
    enum class Kind { kBegin, kWrite, kEnd };
    Kind kind;
    std::string text;  // the page's name, or the text to write
  };
  struct Lane {
    std::deque<Call> calls;          // given, not yet made (under mutex_)
    std::string page;                // begun last in the lane
    std::atomic<uint32_t> given{0};  // counts the calls given, for the lane's wait
    std::thread thread;
  };
  int Hand(Call call);
  // On the sink in lane, page the lane's page begun last: 0 or its error
  // code.
  int Make(size_t lane, std::string& page, const Call& call);
  void Run(size_t index, Lane& lane);

  PageSink& sink_;
  const size_t most_;
  const bool spin_;
  std::vector<std::unique_ptr<Lane>> lanes_;  // none: every call made at once
  std::string page_;  // begun last, when there are no lanes
  size_t lane_ = 0;   // of the page begun last
  size_t pages_ = 0;  // begun
  std::mutex mutex_;  // guards the lanes' calls and what follows
  size_t waiting_ = 0;  // bytes of text in the calls given and not made
  size_t unmade_ = 0;   // calls given and not made
  bool ending_ = false;
  int failed_ = 0;
  std::string failed_page_;
  std::atomic<uint32_t> made_{0};  // counts the calls made, for the giver's waits
};

}  // namespace qh

#endif  // QH_EXPORTER_PIPED_SINK_H_
