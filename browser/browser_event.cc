/*
 * Turns text into the events it spells out. ParseEvents walks the text once from left to right:
 * what stands between '<' and the next '>' goes to ParseNamed, and other bytes are decoded one
 * UTF-8 character at a time. ParseNamed tries the fixed names first, then the Ctrl form, then the
 * forms that carry two numbers.
 */
#include "browser/browser_event.h"

#include <cstdio>
#include <string>

#include "browser/cell_grid.h"

namespace qh {
namespace {

struct Named {
  std::string_view name;
  Key key;
};

constexpr Named kKeys[] = {
    {"Up", Key::kUp},         {"Down", Key::kDown},   {"Left", Key::kLeft},
    {"Right", Key::kRight},   {"PgUp", Key::kPageUp}, {"PgDn", Key::kPageDown},
    {"Home", Key::kHome},     {"End", Key::kEnd},     {"Enter", Key::kEnter},
    {"Tab", Key::kTab},       {"S-Tab", Key::kBackTab}, {"BS", Key::kBackspace},
    {"Esc", Key::kEscape},    {"F1", Key::kF1},
};

bool ParseNamed(std::string_view name, Event* event) {
  for (const Named& k : kKeys)
    if (name == k.name) {
      *event = Event::Press(k.key);
      return true;
    }
  if (name == "lt") {
    *event = Event::Char(U'<');
    return true;
  }
  // Small letters only: "C-r" gives 'r' - 'a' + 1 = 18, while "C-R" names nothing.
  if (name.size() == 3 && name.substr(0, 2) == "C-" && name[2] >= 'a' && name[2] <= 'z') {
    *event = Event::Char(static_cast<char32_t>(name[2] - 'a' + 1));
    return true;
  }
  // sscanf needs a terminating zero, which a string_view does not promise.
  const std::string text(name);
  int a = 0, b = 0;
  char tail = 0;
  // The final %c catches trailing text: "Size 20x4" fills two items and passes, "Size 20x4z" fills
  // three and is refused.
  if (std::sscanf(text.c_str(), "Size %dx%d%c", &a, &b, &tail) == 2) {
    *event = Event::Resize(a, b);
    return true;
  }
  static constexpr struct {
    const char* format;
    Mouse mouse;
  } kPointer[] = {{"Click %d,%d%c", Mouse::kClick},
                  {"WheelUp %d,%d%c", Mouse::kWheelUp},
                  {"WheelDown %d,%d%c", Mouse::kWheelDown}};
  for (const auto& p : kPointer)
    if (std::sscanf(text.c_str(), p.format, &a, &b, &tail) == 2) {
      *event = Event::Pointer(p.mouse, a, b);
      return true;
    }
  return false;
}

}  // namespace

bool ParseEvents(std::string_view text, std::vector<Event>* events) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i);
      if (close == std::string_view::npos) return false;
      Event event;
      // The events before the bad name stay in the caller's vector.
      if (!ParseNamed(text.substr(i + 1, close - i - 1), &event)) return false;
      events->push_back(event);
      i = close + 1;
      continue;
    }
    // One UTF-8 character.
    size_t n = 1;
    while (i + n < text.size() && (static_cast<uint8_t>(text[i + n]) & 0xC0) == 0x80) ++n;
    for (char32_t ch : DecodeForScreen(text.substr(i, n))) events->push_back(Event::Char(ch));
    i += n;
  }
  return true;
}

}  // namespace qh
