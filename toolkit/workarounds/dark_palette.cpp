#include "toolkit/workarounds/dark_palette.h"

#include <QApplication>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

namespace toolkit {

namespace {

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
// Adwaita-dark as Qt's GTK theme gives it on Debian 13 (Qt 6.8, GTK 3.24):
// active and inactive alike, and the disabled group's greyed texts.
QPalette adwaitaDark() {
  const QColor face(0x32, 0x32, 0x32);
  QPalette palette(face, face);
  palette.setColor(QPalette::Light, QColor(0x3e, 0x3e, 0x3e));
  palette.setColor(QPalette::Midlight, QColor(0x38, 0x38, 0x38));
  palette.setColor(QPalette::Mid, QColor(0x38, 0x38, 0x38));
  palette.setColor(QPalette::Dark, QColor(0x2c, 0x2c, 0x2c));
  palette.setColor(QPalette::Shadow, QColor(0x02, 0x02, 0x02));
  palette.setColor(QPalette::Base, face);
  palette.setColor(QPalette::AlternateBase, QColor(0x2f, 0x2f, 0x2f));
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                          QPalette::BrightText, QPalette::HighlightedText}) {
    palette.setColor(role, Qt::white);
  }
  palette.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
  palette.setColor(QPalette::Link, QColor(0x30, 0x8c, 0xc6));
  palette.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
  palette.setColor(QPalette::ToolTipText, Qt::black);
  palette.setColor(QPalette::PlaceholderText, QColor(0x9b, 0x9b, 0x9b));
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, QColor(0x98, 0x98, 0x98));
  }
  return palette;
}

bool isDark(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() <
         palette.color(QPalette::WindowText).lightness();
}
#endif

}  // namespace

void followDarkPreference() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  // Qt reads the portal's preference after start and again on each change;
  // the theme's own palette is the application's until one is set here.
  static bool darkened = false;
  QStyleHints* hints = QGuiApplication::styleHints();
  const auto follow = [hints] {
    const bool dark = hints->colorScheme() == Qt::ColorScheme::Dark;
    if (dark && !darkened && !isDark(QApplication::palette())) {
      darkened = true;
      QApplication::setPalette(adwaitaDark());
    } else if (!dark && darkened) {
      darkened = false;
      QApplication::setPalette(QPalette());
    }
  };
  QObject::connect(hints, &QStyleHints::colorSchemeChanged, qApp, follow);
  follow();
#endif
}

}  // namespace toolkit
