#include "reading/letter_case.h"

#include <array>

namespace qh {
namespace {

// Upper-case letters of the high half and their lower-case forms.
constexpr std::pair<uint8_t, uint8_t> kPairs[] = {
    {0x80, 0x87},  // C cedilla
    {0x8E, 0x84},  // A diaeresis
    {0x8F, 0x86},  // A ring
    {0x90, 0x82},  // E acute
    {0x92, 0x91},  // AE
    {0x99, 0x94},  // O diaeresis
    {0x9A, 0x81},  // U diaeresis
    {0xA5, 0xA4},  // N tilde
};

constexpr std::array<uint8_t, 256> MakeFold() {
  std::array<uint8_t, 256> fold{};
  for (int b = 0; b < 256; ++b) fold[b] = static_cast<uint8_t>(b);
  for (int b = 'A'; b <= 'Z'; ++b) fold[b] = static_cast<uint8_t>(b - 'A' + 'a');
  for (const auto& [upper, lower] : kPairs) fold[upper] = lower;
  return fold;
}

constexpr std::array<uint8_t, 256> kFold = MakeFold();

}  // namespace

uint8_t FoldCase(uint8_t byte) { return kFold[byte]; }

bool IsUpper(uint8_t byte) { return kFold[byte] != byte; }

std::string Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(kFold[static_cast<uint8_t>(c)]);
  return out;
}

}  // namespace qh
