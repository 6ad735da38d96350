/*
 * Turns each call into a queued Call that a lane's thread later makes on the wrapped sink. Hand
 * picks the lane, waits for room and queues; Run takes calls off its lane's queue, passes them to
 * Make and books the result. One mutex guards the queues, the totals and the first failure, while
 * the counters given and made_ only wake the other side. Begin, Write, Take, End and Finish belong
 * to one thread, since lane_ and pages_ are used without the lock.
 */
#include "exporter/piped_sink.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "support/spin_wait.h"

namespace qh {

PipedSink::PipedSink(PageSink& sink, size_t most, size_t lanes, bool spin)
    : sink_(sink), most_(most), spin_(spin) {
  const size_t n = std::max<size_t>(1, std::min(lanes, sink.Lanes()));
  for (size_t i = 0; i < n; ++i) {
    lanes_.push_back(std::make_unique<Lane>());
    Lane* lane = lanes_.back().get();
    try {
      lane->thread = std::thread([this, i, lane] { Run(i, *lane); });
    } catch (const std::system_error&) {
      lanes_.pop_back();  // the lanes the system gave threads to, or none
      break;
    }
  }
}

PipedSink::~PipedSink() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    for (auto& lane : lanes_) lane->calls.clear();
  }
  for (auto& lane : lanes_) {
    // Changes the count after ending_ is set, so that a thread about to wait on the older value
    // wakes and sees it.
    lane->given.fetch_add(1, std::memory_order_release);
    lane->given.notify_all();
  }
  for (auto& lane : lanes_) lane->thread.join();
}

int PipedSink::Begin(const std::string& name) { return Hand({Call::Kind::kBegin, name}); }
int PipedSink::Write(std::string_view text) {
  return Hand({Call::Kind::kWrite, std::string(text)});
}
int PipedSink::Take(std::string&& text) { return Hand({Call::Kind::kWrite, std::move(text)}); }
int PipedSink::End() { return Hand({Call::Kind::kEnd, ""}); }

int PipedSink::Make(size_t lane, std::string& page, const Call& call) {
  switch (call.kind) {
    case Call::Kind::kBegin:
      // Kept before the call, so that a failing Begin is reported under its own page.
      page = call.text;
      return sink_.BeginIn(lane, call.text);
    case Call::Kind::kWrite:
      return sink_.WriteIn(lane, call.text);
    case Call::Kind::kEnd:
      return sink_.EndIn(lane);
  }
  return 0;
}

int PipedSink::Hand(Call call) {
  if (lanes_.empty()) {
    if (failed_ == 0) {
      failed_ = Make(0, page_, call);
      if (failed_ != 0) failed_page_ = page_;
    }
    return failed_;
  }
  if (call.kind == Call::Kind::kBegin) lane_ = pages_++ % lanes_.size();
  Lane& lane = *lanes_[lane_];
  const size_t size = call.kind == Call::Kind::kWrite ? call.text.size() : 0;
  for (;;) {
    // Read before the check under the lock: a call made in between changes made_, and the wait
    // below cannot miss it.
    const uint32_t seen = made_.load(std::memory_order_acquire);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (failed_ != 0) return failed_;
      // With most_ 3 and "xx" waiting, "yyyy" would make 6 and waits until unmade_ is 0; then it
      // goes in alone.
      if (unmade_ == 0 || waiting_ + size <= most_) {
        waiting_ += size;
        ++unmade_;
        lane.calls.push_back(std::move(call));
        break;
      }
    }
    WaitWhileEqual(made_, seen, spin_);
  }
  lane.given.fetch_add(1, std::memory_order_release);
  lane.given.notify_one();
  return 0;
}

int PipedSink::Finish() {
  if (lanes_.empty()) return failed_;
  for (;;) {
    const uint32_t seen = made_.load(std::memory_order_acquire);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (failed_ != 0 || unmade_ == 0) return failed_;
    }
    WaitWhileEqual(made_, seen, spin_);
  }
}

void PipedSink::Run(size_t index, Lane& lane) {
  for (;;) {
    const uint32_t seen = lane.given.load(std::memory_order_acquire);
    Call call;
    bool skip = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (ending_) return;
      if (lane.calls.empty()) {
        skip = true;
      } else {
        call = std::move(lane.calls.front());
        lane.calls.pop_front();
      }
    }
    if (skip) {
      WaitWhileEqual(lane.given, seen, spin_);
      continue;
    }
    bool failed;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      failed = failed_ != 0;
    }
    // After a failure the calls still given are dropped.
    const int code = failed ? 0 : Make(index, lane.page, call);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Dropped calls are subtracted too, or Finish and a waiting Hand would never return.
      if (call.kind == Call::Kind::kWrite) waiting_ -= call.text.size();
      --unmade_;
      // A later failure in another lane leaves the first code and its page as they are.
      if (code != 0 && failed_ == 0) {
        failed_ = code;
        failed_page_ = lane.page;
      }
    }
    made_.fetch_add(1, std::memory_order_release);
    made_.notify_all();
  }
}

}  // namespace qh
