/*
 * Maps a character to one printable ASCII character by trying ranges in turn: ASCII itself, a
 * table for U+00A0..U+00FF, tests on the code point for box drawing, '#' for blocks, and last a
 * linear search of the remaining signs. Whatever passes all of them becomes '?'.
 */
#include "browser/ascii_stand_in.h"

#include <string_view>

namespace qh {
namespace {

// U+00A0..U+00FF.
constexpr std::string_view kLatin1 =
    " !cL?Y|S\"ca<--r-o+23'uP.,1o>????"
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPs"
    "aaaaaaaceeeeiiiidnooooo/ouuuuypy";
static_assert(kLatin1.size() == 96);

struct Pair {
  char32_t ch;
  char ascii;
};

// The other characters of code page 437: the screen graphics of the
// control bytes, Greek letters and mathematical signs.
constexpr Pair kOthers[] = {
    {U'☺', 'o'}, {U'☻', 'o'}, {U'♥', '*'}, {U'♦', '*'}, {U'♣', '*'}, {U'♠', '*'},
    {U'•', 'o'}, {U'◘', 'o'}, {U'○', 'o'}, {U'◙', 'o'}, {U'♂', '*'}, {U'♀', '*'},
    {U'♪', 'd'}, {U'♫', 'd'}, {U'☼', '*'}, {U'►', '>'}, {U'◄', '<'}, {U'↕', '|'},
    {U'‼', '!'}, {U'¶', 'P'}, {U'§', 'S'}, {U'▬', '-'}, {U'↨', '|'}, {U'↑', '^'},
    {U'↓', 'v'}, {U'→', '>'}, {U'←', '<'}, {U'∟', 'L'}, {U'↔', '-'}, {U'▲', '^'},
    {U'▼', 'v'}, {U'⌂', '^'}, {U'ƒ', 'f'}, {U'₧', 'P'}, {U'⌐', '-'}, {U'α', 'a'},
    {U'Γ', 'G'}, {U'π', 'p'}, {U'Σ', 'S'}, {U'σ', 's'}, {U'τ', 't'}, {U'Φ', 'F'},
    {U'Θ', 'O'}, {U'Ω', 'O'}, {U'δ', 'd'}, {U'∞', '8'}, {U'φ', 'f'}, {U'ε', 'e'},
    {U'∩', 'n'}, {U'≡', '='}, {U'≥', '>'}, {U'≤', '<'}, {U'⌠', '('}, {U'⌡', ')'},
    {U'≈', '~'}, {U'∙', '.'}, {U'√', 'v'}, {U'ⁿ', 'n'}, {U'■', '#'},
};

char BoxStandIn(char32_t ch) {
  if (ch == U'═') return '=';
  if (ch == U'║') return '|';
  // Bit 1 tells the directions apart: U+2500 and U+2501 run across, U+2502 and U+2503 down.
  if (ch <= 0x2503) return (ch & 2) ? '|' : '-';  // ─ ━ │ ┃
  if (ch <= 0x250B) return (ch & 2) ? '|' : '-';  // dashed lines
  if (ch >= 0x254C && ch <= 0x254F) return (ch & 2) ? '|' : '-';
  if (ch == 0x2571) return '/';
  if (ch == 0x2572) return '\\';
  if (ch == 0x2573) return 'X';
  if (ch >= 0x2574) return (ch & 1) ? '|' : '-';  // half lines
  return '+';                                     // corners and crossings
}

}  // namespace

char AsciiStandIn(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
  if (ch >= 0xA0 && ch <= 0xFF) return kLatin1[ch - 0xA0];
  if (ch >= 0x2500 && ch <= 0x257F) return BoxStandIn(ch);
  // These two shades lie inside the block range tested below, so they must be picked out first.
  if (ch == 0x2591) return '.';
  if (ch == 0x2592) return ':';
  if (ch >= 0x2580 && ch <= 0x259F) return '#';
  for (const Pair& p : kOthers)
    if (p.ch == ch) return p.ascii;
  return '?';
}

}  // namespace qh
