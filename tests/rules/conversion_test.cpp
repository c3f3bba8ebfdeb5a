/*
 * Checks the arithmetic behind a lesson: a text of twelve characters is split into three tetrads,
 * a tetrad is weighed as a number, and a number from 0 to 15 becomes a hexadecimal digit. One
 * table runs the split and feeds its tetrads to the joined result; a second checks the weight and
 * the digit of a single tetrad. The plain tests after them take the ends of the digit range and
 * texts that are short, long or not ASCII.
 */
#include "conversion/conversion.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <ostream>
#include <string>

namespace {

using conversion::hexDigit;
using conversion::hexResult;
using conversion::splitTetrads;
using conversion::tetradValue;

// One lesson's worth of arithmetic: binary text -> tetrads -> result.
struct LessonCase {
  // Becomes the end of the test's name through the lambda that closes the table, so it must be
  // unique there and made of letters and digits.
  const char* name;
  std::string binary;
  conversion::Tetrads tetrads;
  std::string result;
};
// GoogleTest finds this by argument-dependent lookup and shows the row by its text in a failure
// message.
void PrintTo(const LessonCase& c, std::ostream* os) { *os << c.binary; }

class Lesson : public testing::TestWithParam<LessonCase> {};

TEST_P(Lesson, SplitsAndConverts) {
  const LessonCase& c = GetParam();
  const conversion::Tetrads t = splitTetrads(c.binary);
  EXPECT_EQ(t, c.tetrads);
  // Converts the tetrads the split returned, not those of the row, so a wrong split can fail both
  // checks.
  EXPECT_EQ(hexResult(t.high, t.middle, t.low), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Lesson,
    testing::Values(LessonCase{"AllOnes", "111111111111", {"1111", "1111", "1111"}, "FFF"},
                    LessonCase{"Af0", "101011110000", {"1010", "1111", "0000"}, "AF0"},
                    LessonCase{"Ascending", "000100100011", {"0001", "0010", "0011"}, "123"},
                    LessonCase{"AllZeros", "000000000000", {"0000", "0000", "0000"}, "000"},
                    LessonCase{"OnlyEndBits", "100000000001", {"1000", "0000", "0001"}, "801"},
                    LessonCase{"MixedLetter", "011111101000", {"0111", "1110", "1000"}, "7E8"},
                    // Non-binary digits and blanks reach the rules unchanged; only the
                    // tetrad that leaves 0..15 loses its digit.
                    LessonCase{"HighDigitTooBig", "200000010001", {"2000", "0001", "0001"}, "?11"},
                    LessonCase{
                        "LeadingOneThenBlanks", "1   00001111", {"1   ", "0000", "1111"}, "?0F"},
                    LessonCase{"AllBlanks", "            ", {"    ", "    ", "    "}, "???"},
                    LessonCase{"LowTetradNines", "000000009999", {"0000", "0000", "9999"}, "00?"}),
    [](const auto& row) { return std::string(row.param.name); });

struct ValueCase {
  const char* name;
  std::string tetrad;
  // The sum of (character code - 48) times 8, 4, 2 and 1 from left to right: "0019" gives 1 * 2 +
  // 9 * 1 = 11, and "1   " gives 8 - 16 * 7 = -104.
  int value;
  std::optional<char> digit;
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << '"' << c.tetrad << '"'; }

class Value : public testing::TestWithParam<ValueCase> {};

TEST_P(Value, WeighsEachPositionAsADecimalDigit) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(tetradValue(c.tetrad), c.value);
  // Starts from the row's value, so the digit is checked even when the weighing above went wrong.
  EXPECT_EQ(hexDigit(c.value), c.digit);
}

INSTANTIATE_TEST_SUITE_P(Table, Value,
                         testing::Values(ValueCase{"Ten", "1010", 10, 'A'},
                                         ValueCase{"Fifteen", "1111", 15, 'F'},
                                         ValueCase{"TwoInThirdPlace", "0020", 4, '4'},
                                         ValueCase{"OneAndNineIsEleven", "0019", 11, 'B'},
                                         ValueCase{"NineInLastPlace", "0009", 9, '9'},
                                         ValueCase{"SixteenHasNoDigit", "2000", 16, std::nullopt},
                                         ValueCase{"AllNines", "9999", 135, std::nullopt},
                                         ValueCase{"FourBlanks", "    ", -240, std::nullopt},
                                         ValueCase{"OneThenBlanks", "1   ", -104, std::nullopt},
                                         // A blank's -16 can be paid back by heavier digits.
                                         ValueCase{"TwoCancelsBlank", "200 ", 0, '0'},
                                         ValueCase{"NineCancelsBlank", "9 00", 8, '8'},
                                         // A character past ASCII by its first byte, 0xE2
                                         // and 0xF0 taken as signed: -30 - 48, -16 - 48.
                                         ValueCase{"EuroLast", "000€", -78, std::nullopt},
                                         ValueCase{"NinePaysBackAnEmoji", "900😀", 8, '8'},
                                         // A short text weighs its missing places as blanks.
                                         ValueCase{"ShortText", "111", 14 - 16, std::nullopt},
                                         ValueCase{"EmptyText", "", -240, std::nullopt}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(HexDigit, CoversExactlyZeroToFifteenInUpperCase) {
  const std::string digits = "0123456789ABCDEF";
  for (int v = 0; v < 16; ++v) EXPECT_EQ(hexDigit(v), digits[static_cast<std::size_t>(v)]) << v;
  // -1 and 16 are the nearest values outside the range; the two int limits would expose a range
  // check whose arithmetic overflows.
  for (int v : {-1, 16, -240, 135, INT_MIN, INT_MAX}) EXPECT_EQ(hexDigit(v), std::nullopt) << v;
}

TEST(SplitTetrads, ShortOrLongTextNeverReadsPastItsEnd) {
  // Five characters fill the first tetrad, leave one for the second and none for the third.
  EXPECT_EQ(splitTetrads("10101"), (conversion::Tetrads{"1010", "1", ""}));
  EXPECT_EQ(splitTetrads(""), (conversion::Tetrads{"", "", ""}));
  // Twelve characters are used; the last four of these sixteen are dropped.
  EXPECT_EQ(splitTetrads("1111000011110000"), (conversion::Tetrads{"1111", "0000", "1111"}));
}

// A program may write any text into a box; a character of more than one
// byte is one position and is never cut between two tetrads.
TEST(SplitTetrads, CountsCharactersNotBytes) {
  // 中 takes three bytes, so a split by bytes would end the first tetrad right after it and push
  // "07" into the second.
  EXPECT_EQ(splitTetrads("3中07J+.$[00 "), (conversion::Tetrads{"3中07", "J+.$", "[00 "}));
  EXPECT_EQ(splitTetrads("ЫЫЫЫ1111ЁЁЁЁ"), (conversion::Tetrads{"ЫЫЫЫ", "1111", "ЁЁЁЁ"}));
  // A byte that is not valid UTF-8 counts as one position. The literals are broken in two because
  // a hex escape would otherwise swallow the 0 that follows it.
  EXPECT_EQ(splitTetrads("1\xff"
                         "0\x80"),
            (conversion::Tetrads{"1\xff"
                                 "0\x80",
                                 "", ""}));
  // Weighed by position, not by byte: the character after it counts as c2.
  EXPECT_EQ(conversion::tetradValue("Ы000"), conversion::tetradValue("\xd0"
                                                                     "000"));
  // The outer tetrads weigh less than zero, since the first bytes of 中 and Ы are negative when
  // taken as signed, and the middle one still gets its digit.
  EXPECT_EQ(conversion::hexResult("中000", "0001", "000Ы"), "?1?");
}

}  // namespace
