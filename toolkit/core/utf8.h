// UTF-8, as every text crosses the toolkit's interfaces. Undecodable input
// never fails: each maximal ill-formed subsequence (a byte that cannot start
// a sequence, or a sequence cut short, overlong, a surrogate or above
// U+10FFFF, as far as it goes before it is found out) becomes one U+FFFD, the
// way the Unicode standard recommends.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace toolkit {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Decodes the code point that starts at text[at] (at < text.size()) and
// moves `at` past it. An ill-formed sequence gives nothing and is skipped as
// far as its bytes could still have belonged to a valid one (the "maximal
// subpart"), so the next call starts at the byte that gave it away.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& at);

// Every code point of the text, ill-formed sequences replaced.
std::u32string decodeUtf8(std::string_view text);

void appendUtf8(std::string& out, char32_t c);

// The text with every ill-formed sequence replaced, for quoting in messages.
std::string wellFormedUtf8(std::string_view text);

}  // namespace toolkit
