/*
 * Converts between UTF-8 bytes and code points. Decoding rests on nextCodePoint, which advances
 * the caller's index; decodeUtf8 repeats it to the end of the text, and wellFormedUtf8 encodes
 * that result again with appendUtf8.
 */
#include "toolkit/core/utf8.h"

namespace toolkit {

std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int more = 0;
  char32_t code = 0;
  // The range the first continuation byte must fall in; it is narrower after
  // some leads, which rules out overlong forms, surrogates and codes past
  // U+10FFFF without decoding them first.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 could only begin overlong forms of codes below 0x80, so they fall through to the
  // rejection with stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    code = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    code = lead & 0x0FU;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    code = lead & 0x07U;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return std::nullopt;
  }
  for (; more > 0; --more) {
    if (at == text.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(text[at]);
    // The index stays on the offending byte, which may start a character itself: 0xE2 0x41 gives
    // nothing, then "A".
    if (next < low || next > high) return std::nullopt;
    code = (code << 6) | (next & 0x3FU);
    // Only the first continuation byte has a narrowed range.
    low = 0x80;
    high = 0xBF;
    ++at;
  }
  return code;
}

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) {
    // Each call consumes at least the lead byte, so the loop ends even on ill-formed text.
    out += nextCodePoint(text, at).value_or(kReplacementCharacter);
  }
  return out;
}

void appendUtf8(std::string& out, char32_t c) {
  const auto byte = [&out](char32_t bits) { out += static_cast<char>(bits); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    // The lead byte takes the top bits, each following byte six more: 0x20AC becomes 0xE2 0x82
    // 0xAC in the three-byte branch.
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

std::string wellFormedUtf8(std::string_view text) {
  std::string out;
  for (const char32_t c : decodeUtf8(text)) appendUtf8(out, c);
  return out;
}

}  // namespace toolkit
