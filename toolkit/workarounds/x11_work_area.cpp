/*
 * Returns a screen's available area, multiplied by the device pixel ratio where its right or
 * bottom edge shows it was divided once too often.
 */
#include "toolkit/workarounds/x11_work_area.h"

#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <cmath>
#include <cstdlib>

namespace toolkit {

QRect mendedAvailableArea(const QScreen& screen) {
  const QRect area = screen.availableGeometry();
  const double ratio = screen.devicePixelRatio();
  if (ratio < 1.01 || QGuiApplication::platformName() != QLatin1String("xcb")) return area;
  const QRect whole = screen.geometry();
  const QPoint from = area.topLeft() - whole.topLeft();
  const QPoint to = area.bottomRight() + QPoint(1, 1) - whole.topLeft();
  const auto meets = [ratio](int edge, int screenEdge) {
    // At 1.5 on a screen 853 wide, 569 gives 853.5 and meets the edge; 853 itself fails the first
    // test.
    return edge < screenEdge && std::abs(edge * ratio - screenEdge) <= ratio;
  };
  if (!meets(to.x(), whole.width()) && !meets(to.y(), whole.height())) return area;
  const auto scaled = [ratio](const QPoint& p) {
    return QPoint(static_cast<int>(std::lround(p.x() * ratio)),
                  static_cast<int>(std::lround(p.y() * ratio)));
  };
  // Rounding can overshoot: 569 becomes 854, which the intersection cuts back to 853.
  return QRect(whole.topLeft() + scaled(from), whole.topLeft() + scaled(to) - QPoint(1, 1)) & whole;
}

}  // namespace toolkit
