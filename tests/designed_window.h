// The lesson window as designed (tests/designed_window.json), which the
// tests write down themselves: the definition file and the running program
// are both held to it, so neither is ever its own expectation.
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct DesignedFont {
  std::string name;
  int height = 0;     // negative: character height in pixels
  std::string color;  // as the definition names it: "clWindowText", "clNavy"
};

struct DesignedControl {
  std::string name;
  std::string className;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::optional<DesignedFont> font;  // none: the window's font
  std::optional<int> tabOrder;       // none: a label, which takes no focus
  std::optional<std::string> text;   // caption, or a box's text; none: the program's choice
  bool visible = true;
  bool enabled = true;
  // A label is as large as its caption, whatever its stored size.
  bool sizedToCaption() const { return className == "TLabel"; }
};

struct DesignedWindow {
  std::string caption;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  DesignedFont font;
  std::vector<DesignedControl> controls;  // in creation order

  const DesignedControl& control(std::string_view name) const {
    for (const DesignedControl& c : controls) {
      if (c.name == name) return c;
    }
    throw std::out_of_range("the designed window has no control " + std::string(name));
  }
};

inline DesignedWindow designedWindow() {
  QFile file(QString::fromUtf8(DESIGNED_WINDOW));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " DESIGNED_WINDOW);
  const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
  const auto font = [](const QJsonValue& v) {
    const QJsonArray f = v.toArray();
    return DesignedFont{f[0].toString().toStdString(), f[1].toInt(), f[2].toString().toStdString()};
  };
  // [left, top, width, height] into the four fields of `to`.
  const auto place = [](const QJsonValue& v, auto& to) {
    const QJsonArray r = v.toArray();
    to.left = r[0].toInt();
    to.top = r[1].toInt();
    to.width = r[2].toInt();
    to.height = r[3].toInt();
  };
  DesignedWindow window;
  window.caption = table["caption"].toString().toStdString();
  place(table["outer"], window);
  window.font = font(table["font"]);
  for (const QJsonValue& value : table["controls"].toArray()) {
    const QJsonObject row = value.toObject();
    DesignedControl c;
    c.name = row["name"].toString().toStdString();
    c.className = row["class"].toString().toStdString();
    place(row["rect"], c);
    if (!row["font"].isNull()) c.font = font(row["font"]);
    if (!row["tab"].isNull()) c.tabOrder = row["tab"].toInt();
    if (!row["text"].isNull()) c.text = row["text"].toString().toStdString();
    c.visible = row["visible"].toBool();
    c.enabled = row["enabled"].toBool();
    window.controls.push_back(c);
  }
  if (window.controls.size() != 16) throw std::runtime_error("a broken table: " DESIGNED_WINDOW);
  return window;
}

}  // namespace testsupport
