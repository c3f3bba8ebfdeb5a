#include "toolkit/appearance.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QPalette>
#include <QPixmap>
#include <algorithm>
#include <array>
#include <cmath>

#include "toolkit/core/contrast.h"

namespace toolkit {

QColor qtColor(Color color) {
  const QPalette palette = QApplication::palette();
  switch (color) {
    case Color::BtnFace:
      return palette.color(QPalette::Button);
    case Color::Window:
      return palette.color(QPalette::Base);
    case Color::WindowText:
      return palette.color(QPalette::WindowText);
    case Color::InfoBk:
      return palette.color(QPalette::ToolTipBase);
    case Color::InfoText:
      return palette.color(QPalette::ToolTipText);
    case Color::Navy:
      return {0, 0, 0x80};
    case Color::Black:
      return Qt::black;
    case Color::White:
      return Qt::white;
  }
  return Qt::black;
}

Color textColor(const ControlDefinition& control) {
  return control.parentFont ? Color::WindowText : control.font.color;
}

void setReadableTextColor(QPalette& palette, QPalette::ColorRole text,
                          QPalette::ColorRole background, const QColor& color) {
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    const QColor behind = palette.color(group, background);
    const Rgb drawn = readableOn({color.red(), color.green(), color.blue()},
                                 {behind.red(), behind.green(), behind.blue()});
    palette.setColor(group, text, QColor(drawn.red, drawn.green, drawn.blue));
  }
}

QColor borderColor(const QPalette& palette, bool focused) {
  const QColor own = palette.color(focused ? QPalette::Highlight : QPalette::Dark);
  const QColor around = palette.color(QPalette::Window);
  const Rgb drawn = readableOn({own.red(), own.green(), own.blue()},
                               {around.red(), around.green(), around.blue()}, kBoundaryContrast);
  return {drawn.red, drawn.green, drawn.blue};
}

namespace {

// The fonts the definitions name come from another desktop. Where one is
// missing, its nearest kin stands in: the proportional sans-serif and the
// metric-compatible monospaced font of the Liberation family. The stand-in
// is asked for by its own name: a font asked for by a missing name costs Qt
// a fontconfig fallback search each time one is built.
QString familyHere(const std::string& name) {
  static const QHash<QString, QString> kChosen = [] {
    static const std::array<std::pair<const char*, std::array<const char*, 2>>, 2> kStandIns{{
        {"MS Sans Serif", {"Liberation Sans", "Arial"}},
        {"Courier New", {"Liberation Mono", "Cousine"}},
    }};
    const QStringList installed = QFontDatabase::families();
    QHash<QString, QString> chosen;
    for (const auto& [family, standIns] : kStandIns) {
      if (installed.contains(QLatin1String(family), Qt::CaseInsensitive)) continue;
      for (const char* standIn : standIns) {
        if (installed.contains(QLatin1String(standIn), Qt::CaseInsensitive)) {
          chosen.insert(QString::fromLatin1(family).toCaseFolded(), QString::fromLatin1(standIn));
          break;
        }
      }
    }
    return chosen;
  }();
  const QString family = QString::fromStdString(name);
  return kChosen.value(family.toCaseFolded(), family);
}

}  // namespace

QFont qtFont(const FontDefinition& font, double scale) {
  QFont f(familyHere(font.name));
  // The height is in pixels either way; a negative one counts the character
  // without its internal leading, which is what Qt's pixel size means.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(std::abs(font.height) * scale))));
  f.setBold(font.bold);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  f.setStrikeOut(font.strikeOut);
  // Whole-pixel advances, as the desktop these layouts were drawn on gives:
  // twelve digits of the number box then fit its width as designed.
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

QFont atPointSize(const FontDefinition& font, int pixelsPerInch) {
  QFont f = qtFont(font, 1.0);
  f.setPointSizeF(std::abs(font.height) * 72.0 / pixelsPerInch);
  return f;
}

// The window's font keeps its point size on every screen; its text height
// there, against the same font's height at the definition's density, is the
// factor by which every control's position, size and own font grow. A
// substitute font has its own height at both densities, so it alone never
// moves a control.
double creationScale(const FormDefinition& d) {
  if (!d.scaled) return 1.0;
  const double designedHeight = QFontMetricsF(qtFont(d.font, 1.0)).height();
  const double hereHeight = QFontMetricsF(atPointSize(d.font, d.pixelsPerInch)).height();
  if (designedHeight <= 0) return 1.0;
  const double scale = hereHeight / designedHeight;
  return std::abs(scale - 1.0) < 0.01 ? 1.0 : scale;
}

QRect scaledRect(const ControlDefinition& c, double scale) {
  const auto s = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  return {s(c.left), s(c.top), s(c.width), s(c.height)};
}

QImage storedImage(const QString& path) {
  QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

QIcon storedIcon(const QString& name, int size) {
  QIcon icon;
  const QDir dir(QStringLiteral(":/icons/") + name);
  for (const QString& file : dir.entryList(QDir::Files)) {
    const QImage image = storedImage(dir.filePath(file));
    if (!image.isNull() && (size == 0 || image.size() == QSize(size, size))) {
      icon.addPixmap(QPixmap::fromImage(image));
    }
  }
  return icon;
}

}  // namespace toolkit
