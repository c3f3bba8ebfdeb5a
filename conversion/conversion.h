// The lesson's arithmetic: cuts a twelve-character binary text into tetrads,
// weighs a tetrad and names its hexadecimal digit. It keeps no state, checks
// no input and knows nothing of windows: the lesson window reads the texts
// from its boxes and writes the results back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace conversion {

// The three tetrads of a binary text, named after the boxes that show them:
// high = characters 1-4, middle = 5-8, low = 9-12.
struct Tetrads {
  std::string high;
  std::string middle;
  std::string low;

  bool operator==(const Tetrads&) const = default;
};

// Characters 1-4, 5-8 and 9-12 of `binary`, unchanged (blanks stay blanks).
// A shorter text gives shorter (possibly empty) tetrads. The text is UTF-8,
// as the boxes hold it: a character is a whole sequence, never cut.
Tetrads splitTetrads(std::string_view binary);

// 8*w(c1) + 4*w(c2) + 2*w(c3) + w(c4), where w(c) is the character's code,
// taken as a signed 8-bit value, minus the code of '0'. So every decimal digit
// weighs its value and a blank weighs -16; a character past ASCII weighs by
// the first byte of its UTF-8 sequence, from -110 to -60 for a well-formed
// one, and heavier digits may pay that back: "000€" weighs -78, but "900😀"
// weighs 72 - 64 = 8 and has the digit 8. Characters past the fourth are not
// weighed; a missing one weighs as a blank, as an unfilled box position would.
int tetradValue(std::string_view tetrad);

// The digit of a value from 0 to 15 ('0'-'9', 'A'-'F'); no digit otherwise.
std::optional<char> hexDigit(int value);

// Shown in a result position whose tetrad has no hexadecimal digit, so that
// the learner sees that this tetrad is not a binary one.
inline constexpr char kNoDigit = '?';

// The three-character result, high tetrad's digit first; a tetrad without a
// digit gives kNoDigit in its position and leaves the others unaffected.
std::string hexResult(std::string_view high, std::string_view middle, std::string_view low);

}  // namespace conversion
