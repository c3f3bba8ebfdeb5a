/*
 * Measures the contrast of two colours and, where a text colour falls short of a wanted ratio,
 * finds a replacement close to it. The text is taken apart into hue, saturation and lightness, and
 * only the lightness is moved, once towards white and once towards black. Each trial is turned
 * back into 8-bit channels before it is measured, so the result holds for the colour really
 * returned.
 */
#include "toolkit/core/contrast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace toolkit {

namespace {

// Undoes the sRGB transfer curve, since luminance is a weighted sum of linear light, not of stored
// channel values.
double linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const Rgb& c) {
  return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

// Hue (0 to 6, in sixths of the circle), saturation and lightness (0 to 1).
struct Hsl {
  double hue = 0;
  double saturation = 0;
  double lightness = 0;
};

Hsl toHsl(const Rgb& c) {
  const double r = c.red / 255.0;
  const double g = c.green / 255.0;
  const double b = c.blue / 255.0;
  const double high = std::max({r, g, b});
  const double low = std::min({r, g, b});
  Hsl hsl;
  hsl.lightness = (high + low) / 2;
  const double spread = high - low;
  // Greys leave with hue and saturation 0. Black and white are among them, and for those the
  // divisor below would be 0.
  if (spread <= 0) return hsl;
  hsl.saturation = spread / (1 - std::abs(2 * hsl.lightness - 1));
  if (high == r) {
    // The 6 keeps the hue from going negative: (255, 0, 128) gives about -0.5 + 6 = 5.5, while
    // pure red gives 6, which fmod brings back to 0.
    hsl.hue = std::fmod((g - b) / spread + 6, 6);
  } else if (high == g) {
    hsl.hue = (b - r) / spread + 2;
  } else {
    hsl.hue = (r - g) / spread + 4;
  }
  return hsl;
}

// Hue 0.5, saturation 1 and lightness 0.75 give chroma 0.5, second 0.25 and base 0.5, hence (1,
// 0.75, 0.5), or 255, 191 and 128.
Rgb toRgb(const Hsl& hsl) {
  const double chroma = (1 - std::abs(2 * hsl.lightness - 1)) * hsl.saturation;
  const double second = chroma * (1 - std::abs(std::fmod(hsl.hue, 2) - 1));
  const double base = hsl.lightness - chroma / 2;
  std::array<double, 3> rgb{};
  switch (static_cast<int>(hsl.hue) % 6) {
    case 0:
      rgb = {chroma, second, 0};
      break;
    case 1:
      rgb = {second, chroma, 0};
      break;
    case 2:
      rgb = {0, chroma, second};
      break;
    case 3:
      rgb = {0, second, chroma};
      break;
    case 4:
      rgb = {second, 0, chroma};
      break;
    default:
      rgb = {chroma, 0, second};
      break;
  }
  const auto channel = [base](double v) {
    return std::clamp(static_cast<int>(std::lround((v + base) * 255)), 0, 255);
  };
  return {channel(rgb[0]), channel(rgb[1]), channel(rgb[2])};
}

// The first colour, stepping the lightness from the text's own towards
// `end` (0 or 1), that reaches the ratio; none where even `end` does not.
// Steps of a thousandth are finer than what 8-bit channels can show.
std::optional<Rgb> firstReaching(const Hsl& text, double end, const Rgb& background, double ratio) {
  constexpr int kSteps = 1000;
  // From lightness 0.25 to 1 this makes 750 steps. Text already at `end` makes none, and the
  // result is empty.
  const int steps = static_cast<int>(std::ceil(std::abs(end - text.lightness) * kSteps));
  for (int step = 1; step <= steps; ++step) {
    Hsl tried = text;
    // The last step takes `end` itself, so that rounding cannot miss pure white or black.
    tried.lightness = step == steps ? end : text.lightness + (end - text.lightness) * step / steps;
    const Rgb colour = toRgb(tried);
    if (contrastRatio(colour, background) >= ratio) return colour;
  }
  return std::nullopt;
}

}  // namespace

double contrastRatio(const Rgb& a, const Rgb& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  // Runs from 1 for equal luminances to 1.05 / 0.05 = 21 for black on white, whichever colour
  // comes first.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb readableOn(const Rgb& text, const Rgb& background, double ratio) {
  if (contrastRatio(text, background) >= ratio) return text;
  const Hsl hsl = toHsl(text);
  const auto lighter = firstReaching(hsl, 1.0, background, ratio);
  const auto darker = firstReaching(hsl, 0.0, background, ratio);
  if (lighter && darker) {
    // Both changes are measured on the rounded colours; a tie goes to the lighter one.
    const double lighterChange = std::abs(toHsl(*lighter).lightness - hsl.lightness);
    const double darkerChange = std::abs(toHsl(*darker).lightness - hsl.lightness);
    return lighterChange <= darkerChange ? *lighter : *darker;
  }
  if (lighter) return *lighter;
  if (darker) return *darker;
  // No lightness of this hue reaches the ratio: the more legible of white and black.
  const Rgb white{255, 255, 255};
  const Rgb black{0, 0, 0};
  return contrastRatio(white, background) >= contrastRatio(black, background) ? white : black;
}

}  // namespace toolkit
