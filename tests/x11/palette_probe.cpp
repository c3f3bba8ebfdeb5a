// Prints the colours the desktop's palette gives a push button, as Qt reads
// them in this session (its platform theme, the user's colour scheme), one
// "group role #rrggbb" a line: what the contrast test compares the drawn
// window with.
#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <cstdio>

int main(int argc, char** argv) {
  // As the program does for itself: GTK, which Qt's GTK theme starts inside
  // the process, would otherwise start its own accessibility bridge, whose
  // blocking calls to the accessibility bus can hold the start for seconds.
  qputenv("NO_AT_BRIDGE", "1");
  QApplication application(argc, argv);
  QPushButton button;
  const QPalette palette = QApplication::palette(&button);
  const struct {
    QPalette::ColorGroup group;
    const char* groupName;
    QPalette::ColorRole role;
    const char* roleName;
  } shown[] = {
      {QPalette::Active, "active", QPalette::Window, "window"},
      {QPalette::Active, "active", QPalette::WindowText, "window-text"},
      {QPalette::Active, "active", QPalette::Button, "button"},
      {QPalette::Active, "active", QPalette::ButtonText, "button-text"},
      {QPalette::Active, "active", QPalette::Base, "base"},
      {QPalette::Active, "active", QPalette::Text, "text"},
      {QPalette::Active, "active", QPalette::Highlight, "highlight"},
      {QPalette::Active, "active", QPalette::HighlightedText, "highlighted-text"},
      {QPalette::Disabled, "disabled", QPalette::ButtonText, "button-text"},
  };
  for (const auto& s : shown) {
    std::printf("%s %s %s\n", s.groupName, s.roleName,
                palette.color(s.group, s.role).name().toLatin1().constData());
  }
  return 0;
}
