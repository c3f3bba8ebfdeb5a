#include "toolkit/core/text_rules.h"

#include <QString>

#include "toolkit/core/utf8.h"

namespace toolkit {

std::string errorBoxText(std::string_view message) {
  std::string text(message);
  const std::u32string decoded = decodeUtf8(text);
  if (!decoded.empty() && decoded.back() > U'.') text += '.';
  return text;
}

std::string titleFromExecutablePath(std::string_view path) {
  std::string_view name = path;
  if (const auto slash = name.rfind('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  if (const auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  // Qt lowers the case, so Qt decodes: undecodable bytes become U+FFFD by
  // its own rule, which may give more of them than toolkit/core/utf8.h's.
  const QString title = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  if (title.isEmpty()) return {};
  // The first character may be a surrogate pair; keep the whole code point.
  const qsizetype head = title.at(0).isHighSurrogate() && title.size() > 1 ? 2 : 1;
  return (title.left(head) + title.mid(head).toLower()).toStdString();
}

std::string withoutMnemonic(std::string_view caption) {
  std::string read;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && ++i == caption.size()) break;
    read += caption[i];
  }
  return read;
}

}  // namespace toolkit
