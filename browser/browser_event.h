// What reaches the browser from outside: a key, a new screen size, or the
// mouse. The terminal layer makes them; tests write them down as text.
#ifndef QH_BROWSER_BROWSER_EVENT_H_
#define QH_BROWSER_BROWSER_EVENT_H_

#include <string_view>
#include <vector>

namespace qh {

enum class Key {
  kChar,  // a character: Event::ch (control keys as their codes, Ctrl-L = 12)
  kUp, kDown, kLeft, kRight, kPageUp, kPageDown, kHome, kEnd,
  kEnter, kTab, kBackTab, kBackspace, kEscape, kF1,
};

enum class Mouse { kClick, kWheelUp, kWheelDown };

struct Event {
  enum class Kind { kKey, kResize, kMouse };
  Kind kind = Kind::kKey;
  Key key = Key::kChar;
  char32_t ch = 0;
  Mouse mouse = Mouse::kClick;
  int x = 0, y = 0;  // kResize: the new width and height; kMouse: the cell

  static Event Char(char32_t c) { return {Kind::kKey, Key::kChar, c}; }
  static Event Press(Key k) { return {Kind::kKey, k}; }
  static Event Resize(int width, int height) {
    return {Kind::kResize, Key::kChar, 0, Mouse::kClick, width, height};
  }
  static Event Pointer(Mouse m, int x, int y) {
    return {Kind::kMouse, Key::kChar, 0, m, x, y};
  }
};

// Events written as text, as the tests and the documentation give them:
// each character is typed, except <Name> which is a key (<Up> <Down> <Left>
// <Right> <PgUp> <PgDn> <Home> <End> <Enter> <Tab> <S-Tab> <BS> <Esc> <F1>
// <lt> for '<', <C-x> for Ctrl and a letter), <Size WxH> a resize and
// <Click X,Y>, <WheelUp X,Y>, <WheelDown X,Y> the mouse. Text is UTF-8.
// false when a <...> names nothing.
bool ParseEvents(std::string_view text, std::vector<Event>* events);

}  // namespace qh

#endif  // QH_BROWSER_BROWSER_EVENT_H_
