/*
 * Recognises certain Qt warnings by comparing their text with fixed English fragments; nothing is
 * stored, so the calls may come in any order.
 */
#include "toolkit/workarounds/qt_messages.h"

#include <QLatin1String>
#include <QString>
#include <QtGlobal>
#include <string_view>

namespace toolkit {

// The locale's name stands between the two fragments, so they are matched separately.
bool isAboutSwitchingToUtf8(const QString& message) {
  return message.startsWith(QLatin1String("Detected locale \"")) &&
         message.contains(QLatin1String("Qt depends on a UTF-8 locale"));
}

bool saysDisplayWentAway(const QString& message) {
  return message.startsWith(QLatin1String("The Wayland connection broke")) ||
         message.startsWith(QLatin1String("The Wayland connection experienced a fatal error")) ||
         message.startsWith(QLatin1String("The X11 connection broke"));
}

// The category is tested for null first, since a string_view cannot be built from a null pointer.
bool saysCompositorGaveNoShell(const QMessageLogContext& context, const QString& message) {
  return context.category && std::string_view(context.category) == "qt.qpa.wayland" &&
         message.startsWith(QLatin1String("Loading shell integration failed"));
}

}  // namespace toolkit
