// Text that stays readable on its background: the contrast ratio of two
// colours as WCAG 2 defines it, and the colour nearest to a text's own that
// reaches a wanted ratio. Which colours meet is the callers' business.
#pragma once

namespace toolkit {

// A colour of 8-bit sRGB channels.
struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The least ratio at which text reads (WCAG 2, level AA, normal text).
inline constexpr double kReadableContrast = 4.5;

// The least ratio at which a control's boundary stands out from what lies
// around it (WCAG 2.1, non-text contrast).
inline constexpr double kBoundaryContrast = 3.0;

// WCAG 2's contrast ratio of the two colours' relative luminances: 1 to 21.
double contrastRatio(const Rgb& a, const Rgb& b);

// `text` itself where it reaches `ratio` against `background`; otherwise the
// colour of its hue and saturation, lightened or darkened (whichever changes
// it less) by as little as reaches the ratio.
Rgb readableOn(const Rgb& text, const Rgb& background, double ratio = kReadableContrast);

}  // namespace toolkit
