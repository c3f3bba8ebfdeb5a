#include "conversion.h"

#include <array>
#include <cstddef>

namespace conversion {

namespace {

constexpr std::size_t kTetradLength = 4;
constexpr char kBlank = ' ';

std::string slice(std::string_view text, std::size_t from) {
  if (from >= text.size()) return {};
  return std::string(text.substr(from, kTetradLength));
}

}  // namespace

Tetrads splitTetrads(std::string_view binary) {
  return {slice(binary, 0), slice(binary, kTetradLength), slice(binary, 2 * kTetradLength)};
}

int tetradValue(std::string_view tetrad) {
  constexpr std::array<int, kTetradLength> kWeights{8, 4, 2, 1};
  int value = 0;
  for (std::size_t i = 0; i < kTetradLength; ++i) {
    const char c = i < tetrad.size() ? tetrad[i] : kBlank;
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
