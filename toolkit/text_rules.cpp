/*
 * Small text rules for error boxes, titles and captions. Each function takes UTF-8 and returns a
 * new string, keeping no state.
 */
#include "text_rules.h"

#include <QString>

namespace toolkit {

std::string errorBoxText(std::string_view message) {
  std::string text(message);
  if (text.empty()) return text;
  const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const char32_t last = decoded.isEmpty() ? U'\0' : decoded.toStdU32String().back();
  if (last > U'.') text += '.';
  return text;
}

std::string titleFromExecutablePath(std::string_view path) {
  std::string_view name = path;
  if (const auto slash = name.rfind('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  // Cuts at the first dot: "/opt/LESSON.bin.old" gives "Lesson", and ".lesson" gives an empty
  // title.
  if (const auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  const QString title = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  if (title.isEmpty()) return {};
  // The first character may be a surrogate pair; keep the whole code point.
  const qsizetype head = title.at(0).isHighSurrogate() && title.size() > 1 ? 2 : 1;
  return (title.left(head) + title.mid(head).toLower()).toStdString();
}

std::string withoutMnemonic(std::string_view caption) {
  std::string read;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // Skips the marker and keeps what follows: "&&" reads "&", a lone final "&" vanishes.
    if (caption[i] == '&' && ++i == caption.size()) break;
    read += caption[i];
  }
  return read;
}

}  // namespace toolkit
