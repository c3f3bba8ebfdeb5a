#include "toolkit/core/contrast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using toolkit::contrastRatio;
using toolkit::readableOn;
using toolkit::Rgb;

constexpr Rgb kNavy{0, 0, 0x80};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// The hue in degrees, for colours that have one.
double hueOf(const Rgb& c) {
  const double r = c.red / 255.0;
  const double g = c.green / 255.0;
  const double b = c.blue / 255.0;
  return std::atan2(std::sqrt(3.0) * (g - b), 2 * r - g - b) * 180 / M_PI;
}

TEST(ContrastRatio, MatchesWcagFigures) {
  EXPECT_DOUBLE_EQ(contrastRatio(kBlack, kWhite), 21.0);
  EXPECT_DOUBLE_EQ(contrastRatio(kWhite, kBlack), 21.0);
  EXPECT_DOUBLE_EQ(contrastRatio(kNavy, kNavy), 1.0);
  // The credit line's navy on Fusion's window and on Breeze Dark's.
  EXPECT_NEAR(contrastRatio(kNavy, {0xef, 0xef, 0xef}), 13.9, 0.05);
  EXPECT_NEAR(contrastRatio(kNavy, {0x31, 0x36, 0x3b}), 1.31, 0.01);
}

TEST(ReadableOn, KeepsAColourThatAlreadyReads) {
  const std::vector<std::pair<Rgb, Rgb>> cases{
      {kNavy, {0xef, 0xef, 0xef}},   // Fusion's default window colour
      {kBlack, {0xef, 0xef, 0xef}},  // its window text
      {kBlack, kWhite},
      {{0xef, 0xf0, 0xf1}, {0x31, 0x36, 0x3b}},  // Breeze Dark's own text
  };
  for (const auto& [text, background] : cases) EXPECT_EQ(readableOn(text, background), text);
}

// Below 4.5:1 the colour moves, keeps its hue, reaches 4.5:1 and no more
// than a step of lightness beyond; lighter or darker, whichever is the
// smaller change of lightness where both would read.
TEST(ReadableOn, MovesTheLightnessJustFarEnoughToRead) {
  struct Case {
    std::string name;
    Rgb text;
    Rgb background;
    bool lighter;
  };
  const std::vector<Case> cases{
      {"navy on Breeze Dark", kNavy, {0x31, 0x36, 0x3b}, true},
      {"navy on black", kNavy, kBlack, true},
      {"navy on mid grey", kNavy, {0x60, 0x60, 0x60}, true},
      {"yellow on white", {0xff, 0xff, 0x00}, kWhite, false},
      {"light grey on white", {0xc0, 0xc0, 0xc0}, kWhite, false},
      {"dark red on dark grey", {0x80, 0x00, 0x00}, {0x20, 0x20, 0x20}, true},
      // On this grey both white and black read: the nearer way wins.
      {"light grey on grey, nearer to white", {0x90, 0x90, 0x90}, {0x76, 0x76, 0x76}, true},
      {"dark grey on grey, nearer to black", {0x60, 0x60, 0x60}, {0x76, 0x76, 0x76}, false},
      {"dull blue on grey, nearer to black", {0x40, 0x50, 0x90}, {0x76, 0x76, 0x76}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rgb drawn = readableOn(c.text, c.background);
    EXPECT_GE(contrastRatio(drawn, c.background), 4.5);
    EXPECT_LT(contrastRatio(drawn, c.background), 4.75) << "more than just enough";
    const bool grey = c.text.red == c.text.green && c.text.green == c.text.blue;
    if (!grey) {
      EXPECT_NEAR(hueOf(drawn), hueOf(c.text), 1.5);
    }
    const int sum = drawn.red + drawn.green + drawn.blue;
    const int before = c.text.red + c.text.green + c.text.blue;
    EXPECT_EQ(sum > before, c.lighter);
  }
}

TEST(ReadableOn, FallsBackToBlackOrWhiteForARatioNoHueReaches) {
  EXPECT_EQ(readableOn(kNavy, {0x77, 0x77, 0x77}, 21.0), kBlack);
  EXPECT_EQ(readableOn({0x77, 0x77, 0x77}, kBlack, 21.0), kWhite);
}

}  // namespace
