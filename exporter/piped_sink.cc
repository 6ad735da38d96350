#include "exporter/piped_sink.h"

#include <system_error>
#include <utility>

namespace qh {

PipedSink::PipedSink(PageSink& sink, size_t most) : sink_(sink), most_(most) {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // Every call is then made by the caller, in Hand.
  }
}

PipedSink::~PipedSink() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    calls_.clear();
  }
  changed_.notify_all();
  thread_.join();
}

int PipedSink::Begin(const std::string& name) { return Hand({Call::Kind::kBegin, name}); }
int PipedSink::Write(std::string_view text) {
  return Hand({Call::Kind::kWrite, std::string(text)});
}
int PipedSink::Take(std::string&& text) { return Hand({Call::Kind::kWrite, std::move(text)}); }
int PipedSink::End() { return Hand({Call::Kind::kEnd, ""}); }

int PipedSink::Make(const Call& call) {
  switch (call.kind) {
    case Call::Kind::kBegin:
      page_ = call.text;
      return sink_.Begin(call.text);
    case Call::Kind::kWrite:
      return sink_.Write(call.text);
    case Call::Kind::kEnd:
      return sink_.End();
  }
  return 0;
}

int PipedSink::Hand(Call call) {
  if (!thread_.joinable()) {
    if (failed_ == 0) {
      failed_ = Make(call);
      if (failed_ != 0) failed_page_ = page_;
    }
    return failed_;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] {
    return failed_ != 0 || calls_.empty() || waiting_ + call.text.size() <= most_;
  });
  if (failed_ != 0) return failed_;
  waiting_ += call.kind == Call::Kind::kWrite ? call.text.size() : 0;
  calls_.push_back(std::move(call));
  lock.unlock();
  changed_.notify_all();
  return 0;
}

int PipedSink::Finish() {
  if (!thread_.joinable()) return failed_;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return failed_ != 0 || (calls_.empty() && !busy_); });
  return failed_;
}

void PipedSink::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || !calls_.empty(); });
    if (ending_) return;
    const Call call = std::move(calls_.front());
    calls_.pop_front();
    busy_ = true;
    lock.unlock();
    const int code = Make(call);
    lock.lock();
    busy_ = false;
    if (call.kind == Call::Kind::kWrite) waiting_ -= call.text.size();
    if (code != 0 && failed_ == 0) {
      failed_ = code;
      failed_page_ = page_;
      calls_.clear();
      waiting_ = 0;
    }
    changed_.notify_all();
  }
}

}  // namespace qh
