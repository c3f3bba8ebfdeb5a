/*
 * Checks JSON values and converts them to C++ values, throwing an exception that names the place
 * when one doesn't fit. The readers build on each other: extent and coordinate narrow what integer
 * accepts, while color and biDiMode match a name that oneOf has first read through text. Kinds are
 * not converted into each other, so the string "5" is no integer.
 */
#include "toolkit/core/properties.h"

#include <cmath>
#include <limits>

namespace toolkit {

std::string text(const QJsonValue& v, const Place& at) {
  if (!v.isString()) at.fail("expected a text");
  return v.toString().toStdString();
}

int integer(const QJsonValue& v, const Place& at) {
  const double d = v.toDouble();
  if (!v.isDouble() || std::trunc(d) != d || d < std::numeric_limits<int>::min() ||
      d > std::numeric_limits<int>::max()) {
    at.fail("expected an integer");
  }
  return static_cast<int>(d);
}

int extent(const QJsonValue& v, const Place& at) {
  const int n = integer(v, at);
  if (n < 0 || n > 32767) at.fail("expected a size from 0 to 32767");
  return n;
}

int coordinate(const QJsonValue& v, const Place& at) {
  const int n = integer(v, at);
  if (n < -32768 || n > 32767) at.fail("expected a position from -32768 to 32767");
  return n;
}

bool boolean(const QJsonValue& v, const Place& at) {
  if (!v.isBool()) at.fail("expected true or false");
  return v.toBool();
}

Color color(const QJsonValue& v, const Place& at) {
  return oneOf<Color>(v, at,
                      {{"clBtnFace", Color::BtnFace},
                       {"clWindow", Color::Window},
                       {"clWindowText", Color::WindowText},
                       {"clInfoBk", Color::InfoBk},
                       {"clInfoText", Color::InfoText},
                       {"clNavy", Color::Navy},
                       {"clBlack", Color::Black},
                       {"clWhite", Color::White}});
}

BiDiMode biDiMode(const QJsonValue& v, const Place& at) {
  return oneOf<BiDiMode>(
      v, at, {{"bdLeftToRight", BiDiMode::LeftToRight}, {"bdRightToLeft", BiDiMode::RightToLeft}});
}

}  // namespace toolkit
