// The browser's model on hostile files under random events: keys, resizes
// down to nothing and up, clicks and the wheel. Whatever the file and the
// events, every screen is a grid of the size last given, holds no
// character that could act on a terminal, and keeps the cursor on it.
//
// The input: a first byte below 0x80 picks one of the hostile files (or
// the key help) and the rest are events; from 0x80 on, the next two bytes
// give the length of a file that follows, then the events.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "browser/ascii_stand_in.h"
#include "browser/browser.h"
#include "browser/key_help.h"
#include "fault/hostile_files.h"
#include "fuzz/fuzz_check.h"
#include "qhelp/help_file_in_memory.h"

namespace {

const std::vector<std::string>& Files() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> all = {std::string(qh::KeyHelpFile()),
                                    qh::HostileSampleCompiled()};
    for (const qh::HostileFile& f : qh::HostileFiles()) all.push_back(f.bytes);
    return all;
  }();
  return files;
}

// Events from bytes: most bytes are a key; a few take the next two bytes
// as a size or a place on the screen.
class EventSource {
 public:
  EventSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Next(qh::Event* event) {
    if (at_ >= size_) return false;
    const uint8_t op = data_[at_++];
    static constexpr qh::Key kKeys[] = {
        qh::Key::kUp,    qh::Key::kDown,    qh::Key::kLeft,   qh::Key::kRight,
        qh::Key::kPageUp, qh::Key::kPageDown, qh::Key::kHome,  qh::Key::kEnd,
        qh::Key::kEnter, qh::Key::kTab,     qh::Key::kBackTab, qh::Key::kBackspace,
        qh::Key::kEscape, qh::Key::kF1,
    };
    constexpr size_t kKeyCount = std::size(kKeys);
    if (op < kKeyCount) {
      *event = qh::Event::Press(kKeys[op]);
    } else if (op < kKeyCount + 4) {
      const int a = Byte(), b = Byte();
      switch (op - kKeyCount) {
        case 0: *event = qh::Event::Resize(a % 121, b % 41); break;
        case 1: *event = qh::Event::Pointer(qh::Mouse::kClick, a - 8, b - 8); break;
        case 2: *event = qh::Event::Pointer(qh::Mouse::kWheelUp, a, b); break;
        default: *event = qh::Event::Pointer(qh::Mouse::kWheelDown, a, b); break;
      }
    } else if (op >= 0xE0) {
      // Characters outside ASCII, control characters among them.
      *event = qh::Event::Char(static_cast<char32_t>((op - 0xE0) * 0x111 + Byte()));
    } else {
      *event = qh::Event::Char(op >= 0x80 ? op - 0x60 : op);
    }
    return true;
  }

 private:
  int Byte() { return at_ < size_ ? data_[at_++] : 0; }

  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

bool ActsOnTerminal(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch < 0xA0); }

void CheckScreen(const qh::Browser& browser, int width, int height) {
  const qh::CellGrid grid = browser.Render();
  FUZZ_CHECK(grid.width() == width && grid.height() == height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const char32_t ch = grid.at(x, y).ch;
      FUZZ_CHECK(!ActsOnTerminal(ch));
      FUZZ_CHECK(ch <= 0x10FFFF && !(ch >= 0xD800 && ch < 0xE000));
      const char ascii = qh::AsciiStandIn(ch);
      FUZZ_CHECK(ascii >= 0x20 && ascii < 0x7F);
    }
  }
  int cx, cy;
  if (browser.Cursor(&cx, &cy)) FUZZ_CHECK(cx >= 0 && cy >= 0 && cx < width && cy < height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes;
  size_t events_at = 1;
  if (data[0] < 0x80) {
    bytes = Files()[data[0] % Files().size()];
  } else {
    const size_t length = size >= 3 ? data[1] | (data[2] << 8) : 0;
    events_at = std::min(size, 3 + length);
    if (events_at > 3) bytes.assign(reinterpret_cast<const char*>(data + 3), events_at - 3);
  }
  qh::OpenError error;
  std::unique_ptr<qh::HelpFile> file = qh::OpenHelpFileInMemory(bytes, &error);
  if (!file) return 0;
  std::unique_ptr<qh::HelpFile> keys = qh::OpenHelpFileInMemory(std::string(qh::KeyHelpFile()), &error);
  FUZZ_CHECK(keys != nullptr);
  int width = 40, height = 8;
  qh::Browser browser(*file, "fuzz.HLX", keys.get(), width, height);
  CheckScreen(browser, width, height);
  EventSource events(data + events_at, size - events_at);
  qh::Event event;
  // Enough events for any path through the keys, few enough to stay fast.
  for (int n = 0; n < 300 && !browser.done() && events.Next(&event); ++n) {
    browser.Handle(event);
    if (event.kind == qh::Event::Kind::kResize) {
      width = std::max(event.x, 0);
      height = std::max(event.y, 0);
    }
    CheckScreen(browser, width, height);
  }
  return 0;
}
