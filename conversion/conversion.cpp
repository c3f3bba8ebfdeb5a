#include "conversion.h"

#include <array>
#include <cstddef>

namespace conversion {

namespace {

constexpr std::size_t kTetradLength = 4;
constexpr char kBlank = ' ';

// The boxes hold UTF-8: a character is one sequence, a lead byte and its
// continuation bytes. A stray byte counts as a character of its own.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  if (lead >= 0xF8) {
    length = 1;
  } else if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  std::size_t taken = 1;
  while (taken < length && at + taken < text.size() &&
         (static_cast<unsigned char>(text[at + taken]) & 0xC0) == 0x80) {
    ++taken;
  }
  return taken;
}

// Up to `count` characters of `text` from byte `at`; `at` moves past them.
std::string takeCharacters(std::string_view text, std::size_t& at, std::size_t count) {
  const std::size_t from = at;
  for (std::size_t n = 0; n < count && at < text.size(); ++n) at += sequenceLength(text, at);
  return std::string(text.substr(from, at - from));
}

}  // namespace

Tetrads splitTetrads(std::string_view binary) {
  std::size_t at = 0;
  Tetrads t;
  t.high = takeCharacters(binary, at, kTetradLength);
  t.middle = takeCharacters(binary, at, kTetradLength);
  t.low = takeCharacters(binary, at, kTetradLength);
  return t;
}

int tetradValue(std::string_view tetrad) {
  constexpr std::array<int, kTetradLength> kWeights{8, 4, 2, 1};
  int value = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < kTetradLength; ++i) {
    // A character past ASCII weighs by its first byte, a negative value as
    // a character of the upper half of a single-byte code page would.
    const char c = at < tetrad.size() ? tetrad[at] : kBlank;
    if (at < tetrad.size()) at += sequenceLength(tetrad, at);
    value += kWeights[i] * (static_cast<signed char>(c) - '0');
  }
  return value;
}

std::optional<char> hexDigit(int value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  if (static_cast<unsigned>(value) >= kDigits.size()) return std::nullopt;
  return kDigits[static_cast<std::size_t>(value)];
}

std::string hexResult(std::string_view high, std::string_view middle, std::string_view low) {
  std::string result;
  for (std::string_view tetrad : {high, middle, low}) {
    result += hexDigit(tetradValue(tetrad)).value_or(kNoDigit);
  }
  return result;
}

}  // namespace conversion
